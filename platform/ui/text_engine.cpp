#include "platform/ui/text_engine.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "platform/foundation/files/localized_strings.hpp"
#include "platform/logging/log.hpp"
#include "platform/ui/layout_rules.hpp"
#include "platform/ui/text_lines.hpp"
#include "platform/ui/timer_text.hpp"

namespace ui::detail {
namespace {

// Replaces %@, %N$@ and %% of a localized format with the arguments, each keeping its colour.
std::vector<TextArgument> substituteFormat(const std::string& format,
                                           const std::vector<TextArgument>& arguments) {
    std::vector<TextArgument> runs(1);
    std::size_t nextArgument = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            runs.back().text += format[i];
            continue;
        }
        if (format[i + 1] == '%') {
            runs.back().text += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        std::size_t position = 0;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
            position = position * 10 + static_cast<std::size_t>(format[j] - '0');
            ++j;
        }
        std::size_t index = nextArgument;
        if (position > 0 && j < format.size() && format[j] == '$') {
            index = position - 1;
            ++j;
        } else if (j != i + 1) {
            runs.back().text += format[i];  // digits not followed by '$': not a placeholder
            continue;
        }
        if (j >= format.size() || format[j] != '@') {
            runs.back().text += format[i];
            continue;
        }
        nextArgument = index + 1;
        if (index < arguments.size()) {
            runs.push_back(arguments[index]);
            runs.push_back({});
        }
        i = j;
    }
    return runs;
}

struct PangoContextDeleter {
    void operator()(PangoContext* context) const { g_object_unref(context); }
};

cairo_font_options_t* unhintedOptions() {
    // No hinting, no metric hinting: glyph advances scale linearly, so a text measured in points
    // breaks its lines in the same places when drawn at any scale.
    static cairo_font_options_t* options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        return o;
    }();
    return options;
}

void prepareContext(PangoContext* context) {
    pango_cairo_context_set_font_options(context, unhintedOptions());
    pango_context_set_round_glyph_positions(context, FALSE);
}

PangoContext* measuringContext() {
    // Pango's cairo font map is per thread; so is the context made from it.
    thread_local std::unique_ptr<PangoContext, PangoContextDeleter> context = [] {
        PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
        prepareContext(c);
        return std::unique_ptr<PangoContext, PangoContextDeleter>(c);
    }();
    return context.get();
}

PangoWeight pangoWeight(Font::Weight weight) {
    switch (weight) {
        case Font::Weight::ultraLight:
            return PANGO_WEIGHT_ULTRALIGHT;
        case Font::Weight::thin:
            return PANGO_WEIGHT_THIN;
        case Font::Weight::light:
            return PANGO_WEIGHT_LIGHT;
        case Font::Weight::regular:
            return PANGO_WEIGHT_NORMAL;
        case Font::Weight::medium:
            return PANGO_WEIGHT_MEDIUM;
        case Font::Weight::semibold:
            return PANGO_WEIGHT_SEMIBOLD;
        case Font::Weight::bold:
            return PANGO_WEIGHT_BOLD;
        case Font::Weight::heavy:
            return PANGO_WEIGHT_ULTRABOLD;
        case Font::Weight::black:
            return PANGO_WEIGHT_HEAVY;
    }
    return PANGO_WEIGHT_NORMAL;
}

const char* familyFor(Font::Design design) {
    switch (design) {
        case Font::Design::serif:
            return "serif";
        case Font::Design::monospaced:
            return "monospace";
        case Font::Design::standard:
        case Font::Design::rounded:
            break;
    }
    return systemFontFamily().c_str();
}

guint16 channel(double component) {
    return static_cast<guint16>(std::lround(std::clamp(component, 0.0, 1.0) * 65535));
}

void addColor(PangoAttrList* list, const Color& color, guint start, guint end) {
    PangoAttribute* fg =
        pango_attr_foreground_new(channel(color.red), channel(color.green), channel(color.blue));
    fg->start_index = start;
    fg->end_index = end;
    pango_attr_list_insert(list, fg);
    PangoAttribute* alpha = pango_attr_foreground_alpha_new(channel(color.opacity));
    alpha->start_index = start;
    alpha->end_index = end;
    pango_attr_list_insert(list, alpha);
}

struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

LayoutPtr makeLayout(PangoContext* context, const std::vector<TextArgument>& runs, const Environment& env,
                     std::optional<double> width) {
    LayoutPtr layout(pango_layout_new(context));
    std::string text;
    PangoAttrList* attributes = pango_attr_list_new();
    addColor(attributes, env.foregroundColor, PANGO_ATTR_INDEX_FROM_TEXT_BEGINNING,
             PANGO_ATTR_INDEX_TO_TEXT_END);
    for (const auto& run : runs) {
        const auto start = static_cast<guint>(text.size());
        text += run.text;
        if (run.foregroundColor && !run.text.empty()) {
            addColor(attributes, *run.foregroundColor, start, static_cast<guint>(text.size()));
        }
    }
    if (env.monospacedDigit) {
        pango_attr_list_insert(attributes, pango_attr_font_features_new("tnum 1"));
    }
    pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
    pango_layout_set_attributes(layout.get(), attributes);
    pango_attr_list_unref(attributes);

    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, familyFor(env.font.design));
    pango_font_description_set_weight(font, pangoWeight(env.font.weight));
    pango_font_description_set_absolute_size(font, env.font.size * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);

    if (width && std::isfinite(*width)) {
        pango_layout_set_width(layout.get(), static_cast<int>(std::max(0.0, *width) * PANGO_SCALE));
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    }
    switch (env.multilineTextAlignment) {
        case TextAlignment::leading:
            pango_layout_set_alignment(layout.get(), PANGO_ALIGN_LEFT);
            break;
        case TextAlignment::center:
            pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
            break;
        case TextAlignment::trailing:
            pango_layout_set_alignment(layout.get(), PANGO_ALIGN_RIGHT);
            break;
    }
    return layout;
}

bool isEmptyText(const std::vector<TextArgument>& runs) {
    for (const auto& run : runs) {
        if (!run.text.empty()) {
            return false;
        }
    }
    return true;
}

}  // namespace

const std::string& systemFontFamily() {
    static const std::string family = [] {
        PangoFontFamily** families = nullptr;
        int count = 0;
        pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &count);
        bool found = false;
        for (int i = 0; i < count && !found; ++i) {
            found = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), "Inter") == 0;
        }
        g_free(families);
        if (!found) {
            logging::writeDiagnostic(
                "ui: the font Inter is not installed (package fonts-inter); using sans-serif");
        }
        return std::string(found ? "Inter" : "sans-serif");
    }();
    return family;
}

std::vector<TextArgument> resolveTextRuns(const TextNode& text, foundation::Date now) {
    switch (text.source) {
        case TextNode::Source::verbatim:
            return {TextArgument{text.string}};
        case TextNode::Source::localizedKey:
            return {TextArgument{foundation::localizedString(text.string)}};
        case TextNode::Source::localizedFormat:
            return substituteFormat(foundation::localizedString(text.string), text.arguments);
        case TextNode::Source::timer:
            return {TextArgument{timerText(text.interval, text.timer, now)}};
    }
    return {};
}

namespace {

std::optional<double> finite(std::optional<double> length) {
    return length && std::isfinite(*length) ? std::max(0.0, *length) : std::optional<double>{};
}

// Where each line of a layout ends and starts, from the layout's top.
struct LineExtents {
    std::vector<double> bottoms;      // in points
    std::vector<double> widths;       // in points
    std::vector<std::size_t> starts;  // byte indexes into the layout's text
};

LineExtents lineExtents(PangoLayout* layout) {
    PangoRectangle whole;
    pango_layout_get_extents(layout, nullptr, &whole);
    if (pango_layout_get_line_count(layout) == 1) {
        // Most texts: no need to walk the lines.
        return LineExtents{{static_cast<double>(whole.height) / PANGO_SCALE},
                           {static_cast<double>(whole.width) / PANGO_SCALE},
                           {0}};
    }
    LineExtents lines;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        lines.bottoms.push_back(static_cast<double>(logical.y + logical.height - whole.y) / PANGO_SCALE);
        lines.widths.push_back(static_cast<double>(logical.width) / PANGO_SCALE);
        lines.starts.push_back(
            static_cast<std::size_t>(pango_layout_iter_get_line_readonly(iter)->start_index));
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return lines;
}

// The text cut to the lines of `fit` (which leaves some out), its last line ending in "…": pango
// ellipsizes a last line too long for the width.
LayoutPtr shapeCut(const std::vector<TextArgument>& runs, const Environment& env, std::optional<double> width,
                   const LineExtents& lines, LineFit fit) {
    LayoutPtr cut =
        makeLayout(measuringContext(), cutAtLastLine(runs, lines.starts[fit.lines - 1]), env, width);
    if (width) {
        pango_layout_set_height(cut.get(), -static_cast<int>(fit.lines));
        pango_layout_set_ellipsize(cut.get(), PANGO_ELLIPSIZE_END);
    }
    return cut;
}

TextFit measured(PangoLayout* layout, bool truncated) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return TextFit{Size{static_cast<double>(logical.width) / PANGO_SCALE,
                        static_cast<double>(logical.height) / PANGO_SCALE},
                   pango_layout_get_line_count(layout), truncated,
                   pango_layout_get_unknown_glyphs_count(layout)};
}

// A text wrapped at a width (absent: not wrapped) as it shows with no height bound, and where all its
// lines lie, so that the lines that fit a height follow without shaping it again.
struct WrappedText {
    TextFit fit;
    LineExtents lines;
    LineFit shown;  // within the line limit
};

WrappedText shapeWrapped(const std::vector<TextArgument>& runs, const Environment& env,
                         std::optional<double> width) {
    LayoutPtr whole = makeLayout(measuringContext(), runs, env, width);
    LineExtents lines = lineExtents(whole.get());
    const LineFit shown = fitLines(lines.bottoms, std::nullopt, env.lineLimit);
    const TextFit fit = shown.truncated ? measured(shapeCut(runs, env, width, lines, shown).get(), true)
                                        : measured(whole.get(), false);
    return WrappedText{fit, std::move(lines), shown};
}

template <typename T>
void appendField(std::string& key, T value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
void insertField(std::string& key, std::size_t at, T value) {
    key.insert(at, reinterpret_cast<const char*>(&value), sizeof value);
}

// Shaping is most of the cost of layout, and the same texts come back at every rebuild of a view:
// fits are kept per thread, by everything that decides them (colours do not), a bounded number. A
// height bound matters only by the number of lines it lets show.
class MeasurementCache {
  public:
    static MeasurementCache& forThisThread() {
        thread_local MeasurementCache cache;
        return cache;
    }

    TextFit fit(const std::vector<TextArgument>& runs, const Environment& env, ProposedSize bounds,
                TextPrecision precision) {
        // Keys are fixed-size fields, the first saying which fields follow, then the text: no two
        // fits share one. Formatting the numbers as text cost more than the lookups they keyed.
        std::string key;
        appendField(key, 'n');
        appendField(key, env.font.size);
        appendField(key, static_cast<int>(env.font.weight));
        appendField(key, static_cast<int>(env.font.design));
        appendField(key, env.monospacedDigit);
        appendField(key, env.lineLimit.value_or(0));
        const std::size_t textStart = key.size();
        for (const auto& run : runs) {
            key += run.text;
        }
        // A width at least the text's own does not wrap it, unless its line limit already cut it.
        std::optional<double> width = finite(bounds.width);
        const WrappedText* atWidth = &wrapped(key, runs, env, std::nullopt);
        if (width && (*width < atWidth->fit.size.width || atWidth->fit.truncated)) {
            key[0] = 'w';
            insertField(key, textStart, *width);
            atWidth = &wrapped(key, runs, env, width);
        } else {
            width.reset();
        }
        const std::optional<double> height = finite(bounds.height);
        if (!height || *height >= atWidth->fit.size.height) {
            return atWidth->fit;
        }
        const LineFit shown = fitLines(atWidth->lines.bottoms, height, env.lineLimit);
        if (shown.lines == atWidth->shown.lines) {
            return atWidth->fit;
        }
        if (precision == TextPrecision::estimate) {
            const auto kept = atWidth->lines.widths.begin() + static_cast<std::ptrdiff_t>(shown.lines);
            return TextFit{Size{*std::max_element(atWidth->lines.widths.begin(), kept),
                                atWidth->lines.bottoms[shown.lines - 1]},
                           static_cast<int>(shown.lines), true, atWidth->fit.unknownGlyphs};
        }
        // The lines are those at the width used, but the last one is ellipsized at the width offered,
        // as drawText does.
        const std::optional<double> offeredWidth = finite(bounds.width);
        std::string cutKey = key;
        cutKey[0] = width ? 'C' : 'c';
        const std::size_t cutFields = width ? textStart + sizeof(double) : textStart;
        insertField(cutKey, cutFields, offeredWidth.value_or(-1));
        insertField(cutKey, cutFields, shown.lines);
        if (const auto found = cuts_.find(cutKey); found != cuts_.end()) {
            return found->second;
        }
        const TextFit fit = measured(shapeCut(runs, env, offeredWidth, atWidth->lines, shown).get(), true);
        keepBounded(cuts_);
        cuts_.emplace(cutKey, fit);
        return fit;
    }

    void clear() {
        wrapped_.clear();
        cuts_.clear();
    }

  private:
    // The entry stays valid until the next call (which may empty the cache).
    const WrappedText& wrapped(const std::string& key, const std::vector<TextArgument>& runs,
                               const Environment& env, std::optional<double> width) {
        if (const auto found = wrapped_.find(key); found != wrapped_.end()) {
            return found->second;
        }
        keepBounded(wrapped_);
        return wrapped_.emplace(key, shapeWrapped(runs, env, width)).first->second;
    }

    template <typename Map>
    static void keepBounded(Map& map) {
        if (map.size() >= maxEntries) {
            map.clear();  // crude, but bounded; a view's texts refill it at once
        }
    }

    static constexpr std::size_t maxEntries = 2048;
    std::unordered_map<std::string, WrappedText> wrapped_;
    std::unordered_map<std::string, TextFit> cuts_;
};

}  // namespace

TextFit fitText(const std::vector<TextArgument>& runs, const Environment& env, ProposedSize bounds) {
    if (isEmptyText(runs)) {
        return {};
    }
    return MeasurementCache::forThisThread().fit(runs, env, bounds, TextPrecision::exact);
}

Size measureText(const std::vector<TextArgument>& runs, const Environment& env, ProposedSize bounds,
                 TextPrecision precision) {
    if (isEmptyText(runs)) {
        return {};
    }
    return MeasurementCache::forThisThread().fit(runs, env, bounds, precision).size;
}

void clearTextMeasurements() {
    MeasurementCache::forThisThread().clear();
}

void drawText(_cairo* cr, const std::vector<TextArgument>& runs, const Environment& env, ProposedSize bounds,
              const Rect& frame) {
    if (isEmptyText(runs)) {
        return;
    }
    // The measuring context serves for drawing too: with unhinted metrics a layout made in points
    // draws the same at any scale, and the context's font caches stay warm.
    const std::optional<double> width = finite(bounds.width);
    LayoutPtr layout = makeLayout(measuringContext(), runs, env, width);
    const LineExtents lines = lineExtents(layout.get());
    if (const LineFit shown = fitLines(lines.bottoms, finite(bounds.height), env.lineLimit);
        shown.truncated) {
        layout = shapeCut(runs, env, width, lines, shown);
    }
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    cairo_save(cr);
    cairo_move_to(cr, frame.minX() - static_cast<double>(logical.x) / PANGO_SCALE,
                  frame.minY() - static_cast<double>(logical.y) / PANGO_SCALE);
    pango_cairo_show_layout(cr, layout.get());
    cairo_restore(cr);
}

}  // namespace ui::detail
