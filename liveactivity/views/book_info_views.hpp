#pragma once
// Which book an activity is about: the cover on the left and texts beside it. `BookInfoView` shows
// the series title and the chapter label; `BookInfoRewardsView` the rewards sentence (its key words
// in green) over the rewards countdown, in a lock-screen and an expanded (Dynamic Island) layout.
// Immutable values; every look value is fixed, only the content arguments vary.

#include <cstdint>
#include <optional>
#include <string>

#include "liveactivity/model/activity_state.hpp"
#include "platform/ui/color.hpp"
#include "platform/ui/view.hpp"

namespace tarn {

// The title over the chapter label, both leading-aligned: the text column of the book info blocks of
// the lock screen and of the expanded Dynamic Island. Padding around it is the caller's.
ui::View bookInfoTextColumn(const std::string& seriesName, const std::string& chapterLabel, double titleFontSize,
                            double episodeFontSize, ui::Color titleColor, ui::Color episodeColor);

class BookInfoView {
public:
    BookInfoView(std::string coverName, std::string seriesName, TranslationKeys translation);

    const std::string& coverName() const { return coverName_; }
    const std::string& seriesName() const { return seriesName_; }
    const TranslationKeys& translation() const { return translation_; }
    double titleFontSize() const { return titleFontSize_; }
    double episodeFontSize() const { return episodeFontSize_; }
    double coverWidth() const { return coverWidth_; }
    double coverHeight() const { return coverHeight_; }
    ui::Color titleColor() const { return titleColor_; }
    ui::Color episodeColor() const { return episodeColor_; }

    ui::View body() const;

private:
    std::string coverName_;
    std::string seriesName_;
    TranslationKeys translation_;
    double titleFontSize_ = 15;
    double episodeFontSize_ = 13;
    double coverWidth_ = 51;
    double coverHeight_ = 81;
    ui::Color titleColor_;
    ui::Color episodeColor_;
};

// Draws nothing and takes no space when the document has no rewards texts.
class BookInfoRewardsView {
public:
    BookInfoRewardsView(std::string coverName, std::optional<RewardsTranslationKeys> translation,
                        std::int64_t endTimestamp, bool timeIsOver, bool isExpandedView);

    const std::string& coverName() const { return coverName_; }
    const std::optional<RewardsTranslationKeys>& translation() const { return translation_; }
    std::int64_t endTimestamp() const { return endTimestamp_; }
    bool timeIsOver() const { return timeIsOver_; }
    bool isExpandedView() const { return isExpandedView_; }
    double titleFontSize() const { return titleFontSize_; }
    double expandedTitleFontSize() const { return expandedTitleFontSize_; }
    double coverWidth() const { return coverWidth_; }
    double coverHeight() const { return coverHeight_; }
    ui::Color titleColor() const { return titleColor_; }
    ui::Color green() const { return green_; }

    ui::View body() const;

private:
    ui::View rewardsSentence() const;

    std::string coverName_;
    std::optional<RewardsTranslationKeys> translation_;
    std::int64_t endTimestamp_;
    bool timeIsOver_;
    bool isExpandedView_;
    double titleFontSize_ = 15;
    double expandedTitleFontSize_ = 13;
    double coverWidth_ = 51;
    double coverHeight_ = 81;
    ui::Color titleColor_;
    ui::Color green_;
};

}  // namespace tarn
