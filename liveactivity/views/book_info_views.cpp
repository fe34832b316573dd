#include "liveactivity/views/book_info_views.hpp"

#include <utility>

#include "liveactivity/model/hex_color.hpp"
#include "liveactivity/views/colored_text.hpp"
#include "liveactivity/views/countdown_blocks.hpp"
#include "liveactivity/views/shared_image.hpp"
#include "liveactivity/views/text_style.hpp"

namespace tarn {

using namespace ui;

// ---- TitledBookInfo and BookInfoView ----

TitledBookInfo::TitledBookInfo(std::string coverName, std::string seriesName, TranslationKeys translation,
                               double titleFontSize)
    : coverName_(std::move(coverName)),
      seriesName_(std::move(seriesName)),
      translation_(std::move(translation)),
      titleFontSize_(titleFontSize),
      titleColor_(colorFromHex("#ffffff")),
      episodeColor_(colorFromHex("#ffffff").withOpacity(0.7)) {}

View TitledBookInfo::textColumn() const {
    // No line limit: a long title wraps and makes the block taller.
    const FlexibleFrame leadingLine{.maxWidth = infinity, .alignment = Alignment::leading};
    return VStack(HorizontalAlignment::leading, std::nullopt,
                  {
                      styledText(seriesName_, titleFontSize_, Font::Weight::semibold, titleColor_)
                          .padding(Edge::bottom, 1)
                          .frame(leadingLine),
                      styledText(translation_.chapter_id, episodeFontSize_, Font::Weight::semibold, episodeColor_)
                          .frame(leadingLine),
                  });
}

View BookInfoView::body() const {
    return HStack(VerticalAlignment::top, std::nullopt,
                  {
                      SharedImage(coverName(), coverWidth(), coverHeight()),
                      textColumn().padding(Edge::top, 10),
                  })
        .frame(FlexibleFrame{.minWidth = 0, .maxWidth = infinity, .alignment = Alignment::leading});
}

// ---- BookInfoRewardsView ----

BookInfoRewardsView::BookInfoRewardsView(std::string coverName, std::optional<RewardsTranslationKeys> translation,
                                         std::int64_t endTimestamp, bool timeIsOver, bool isExpandedView)
    : coverName_(std::move(coverName)),
      translation_(std::move(translation)),
      endTimestamp_(endTimestamp),
      timeIsOver_(timeIsOver),
      isExpandedView_(isExpandedView),
      titleColor_(colorFromHex("#ffffff").withOpacity(0.8)),
      green_(colorFromHex("#22B870")) {}

// "<chapters> <wait time> <end> <operation name>" from a localizable format, so that a translation
// can reorder the pieces; each piece keeps its own colour. Called only with rewards texts present.
View BookInfoRewardsView::rewardsSentence() const {
    // A decoded document may lack one of the four texts: it shows as an empty piece, and the
    // separating spaces stay, so the rest of the sentence still reads in its place.
    const auto piece = [](const std::optional<std::string>& text, Color color) {
        return coloredText(text.value_or(""), color);
    };
    return Text(LocalizedStringKey("%@ %@ %@ %@"), {
                                                       piece(translation_->rewards_chapters, titleColor_),
                                                       piece(translation_->rewards_wait_time, green_),
                                                       piece(translation_->rewards_end, titleColor_),
                                                       piece(translation_->rewards_operation_name, green_),
                                                   });
}

View BookInfoRewardsView::body() const {
    if (!translation_) {
        return EmptyView();
    }
    const View cover = SharedImage(coverName_, coverWidth_, coverHeight_);
    View sentence = rewardsSentence().lineLimit(2).font(
        Font::system(isExpandedView_ ? expandedTitleFontSize_ : titleFontSize_, Font::Weight::regular));
    if (!isExpandedView_) {
        sentence = sentence.padding(Edge::top, 10);
    }
    return HStack(VerticalAlignment::center, std::nullopt,
                  {
                      // Expanded: the cover reaches 15 points above the row, into the island's rim.
                      isExpandedView_ ? cover.padding(Edge::top, -15) : cover,
                      VStack(HorizontalAlignment::center, std::nullopt,
                             {
                                 sentence.frame(FlexibleFrame{.maxWidth = infinity, .alignment = Alignment::leading}),
                                 RewardsCountdownView(translation_, endTimestamp_, timeIsOver_),
                             }),
                  });
}

}  // namespace tarn
