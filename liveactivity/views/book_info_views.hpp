#pragma once
// Which book an activity is about: the cover on the left and texts beside it. `BookInfoView` shows
// the series title and the chapter label; `BookInfoRewardsView` the rewards sentence (its key words
// in green) over the rewards countdown, in a lock-screen and an expanded (Dynamic Island) layout.
// Immutable values; every look value is fixed, only the content arguments vary.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "liveactivity/model/activity_state.hpp"
#include "platform/ui/color/color.hpp"
#include "platform/ui/view.hpp"

namespace tarn {

// What the two book-info blocks with a title hold, the lock screen's and the expanded Dynamic
// Island's: a cover, the series title and the chapter label, in a look fixed apart from the title's
// size. Each block adds its own body.
class TitledBookInfo {
public:
    const std::string& coverName() const { return coverName_; }
    double coverWidth() const { return coverWidth_; }
    double coverHeight() const { return coverHeight_; }

    // The title over the chapter label, both leading-aligned; padding around it is the block's.
    ui::View textColumn() const;

protected:
    TitledBookInfo(std::string coverName, std::string seriesName, TranslationKeys translation, double titleFontSize);

private:
    std::string coverName_;
    std::string seriesName_;
    TranslationKeys translation_;
    double titleFontSize_;
    double episodeFontSize_ = 13;
    double coverWidth_ = 51;
    double coverHeight_ = 81;
    ui::Color titleColor_;
    ui::Color episodeColor_;
};

// The lock screen's: a 15-point title.
class BookInfoView : public TitledBookInfo {
public:
    BookInfoView(std::string coverName, std::string seriesName, TranslationKeys translation)
        : TitledBookInfo(std::move(coverName), std::move(seriesName), std::move(translation), 15) {}

    ui::View body() const;
};

// Draws nothing and takes no space when the document has no rewards texts.
class BookInfoRewardsView {
public:
    BookInfoRewardsView(std::string coverName, std::optional<RewardsTranslationKeys> translation,
                        std::int64_t endTimestamp, bool timeIsOver, bool isExpandedView);

    const std::string& coverName() const { return coverName_; }
    double coverWidth() const { return coverWidth_; }
    double coverHeight() const { return coverHeight_; }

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
