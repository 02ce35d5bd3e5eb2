/*
 * Turns marked-up text into an ordered list of styled runs. The parser scans for angle brackets,
 * hands what lies between them to the tag matcher, and keeps the open tags on a stack from which
 * the style of each piece is worked out anew. Nothing is kept between calls, and malformed markup
 * is no error: it stays visible in the result.
 */
#pragma once
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HexDigit.h"
#include "platform/Vec.h"

namespace eng::sdl {

// One stretch of a text drawn in one style.
struct TextRun {
    std::string text;
    Color color;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Rich-text markup: <color=NAME|#RRGGBB|#RRGGBBAA>, <b>, <i> and <size=N> (kept at the field's size), each closed
// by its own end tag. A tag that does not parse, or an end tag with nothing open, is shown as text.
class RichText {
public:
    // Returns false with `out` untouched when the value is neither a hex form nor a listed name.
    static bool parse_color(std::string_view value, Color& out) {
        // One matching pair of quotes is dropped; the size check keeps a lone quote from counting
        // as both ends.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        if (!value.empty() && value[0] == '#') {
            const std::string_view hex = value.substr(1);
            if (hex.size() != 6 && hex.size() != 8 && hex.size() != 3 && hex.size() != 4)
                return false;
            unsigned v[8] = {};
            for (size_t i = 0; i < hex.size(); ++i) {
                const int h = hex_digit(hex[i]);
                if (h < 0)
                    return false;
                v[i] = static_cast<unsigned>(h);
            }
            // Six or eight digits pair up, a5 giving 10 * 16 + 5 = 165; with three or four each
            // digit counts double, so 8 gives 8 * 17 = 136, the same as 88.
            auto channel = [&](size_t i) {
                return hex.size() >= 6 ? static_cast<float>(v[2 * i] * 16 + v[2 * i + 1]) / 255.0f
                                       : static_cast<float>(v[i] * 17) / 255.0f;
            };
            const bool has_alpha = hex.size() == 8 || hex.size() == 4;
            out = {channel(0), channel(1), channel(2), has_alpha ? channel(3) : 1.0f};
            return true;
        }
        struct Named {
            const char* name;
            unsigned rgb;
        };
        static constexpr Named kNames[] = {
            {"aqua", 0x00ffff},    {"black", 0x000000},    {"blue", 0x0000ff},      {"brown", 0xa52a2a},
            {"cyan", 0x00ffff},    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff},   {"green", 0x008000},
            {"grey", 0x808080},    {"gray", 0x808080},     {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
            {"magenta", 0xff00ff}, {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
            {"orange", 0xffa500},  {"purple", 0x800080},   {"red", 0xff0000},       {"silver", 0xc0c0c0},
            {"teal", 0x008080},    {"white", 0xffffff},    {"yellow", 0xffff00},
        };
        for (const Named& n : kNames)
            if (equals_lower(value, n.name)) {
                out = {static_cast<float>((n.rgb >> 16) & 0xff) / 255.0f,
                       static_cast<float>((n.rgb >> 8) & 0xff) / 255.0f, static_cast<float>(n.rgb & 0xff) / 255.0f,
                       1.0f};
                return true;
            }
        return false;
    }

    // The runs of `text` in order; adjacent runs of one style are merged. Colours of tags keep the base alpha.
    static std::vector<TextRun> parse(std::string_view text, Color base, bool bold = false) {
        struct Open {
            char kind; // 'c', 'b', 'i', 's'
            Color color;
        };
        std::vector<Open> stack;
        std::vector<TextRun> runs;
        auto style = [&] {
            TextRun r;
            r.color = base;
            r.bold = bold;
            // Walked from the outermost tag in, so an inner colour replaces the outer one, and its
            // alpha is multiplied by the base alone: 0.5 on a base of 0.5 gives 0.25. A size entry
            // changes nothing.
            for (const Open& o : stack) {
                if (o.kind == 'c')
                    r.color = Color{o.color.r, o.color.g, o.color.b, o.color.a * base.a};
                else if (o.kind == 'b')
                    r.bold = true;
                else if (o.kind == 'i')
                    r.italic = true;
            }
            return r;
        };
        auto emit = [&](std::string_view piece) {
            if (piece.empty())
                return;
            TextRun r = style();
            // Merging also joins text split by a rejected tag or by a size tag, which leave the
            // style as it was.
            if (!runs.empty() && runs.back().color == r.color && runs.back().bold == r.bold &&
                runs.back().italic == r.italic) {
                runs.back().text.append(piece);
                return;
            }
            r.text = std::string(piece);
            runs.push_back(std::move(r));
        };
        size_t i = 0;
        while (i < text.size()) {
            const size_t lt = text.find('<', i);
            if (lt == std::string_view::npos) {
                emit(text.substr(i));
                break;
            }
            emit(text.substr(i, lt - i));
            const size_t gt = text.find('>', lt);
            // No closing bracket here means none further on, so the rest is text.
            if (gt == std::string_view::npos) {
                emit(text.substr(lt));
                break;
            }
            const std::string_view tag = text.substr(lt + 1, gt - lt - 1);
            if (apply_tag(tag, stack))
                i = gt + 1;
            else {
                // Only the bracket is given up, and scanning resumes right after it. In 1 < 2
                // followed by a bold tag, the first try takes everything up to that tag's closing
                // bracket and fails, yet the tag itself is found on the next pass.
                emit("<");
                i = lt + 1;
            }
        }
        return runs;
    }

    // The text without its markup.
    static std::string plain(std::string_view text) {
        // Uses the same parser, so a rejected tag stays in the result.
        std::string out;
        for (const TextRun& r : parse(text, {}))
            out += r.text;
        return out;
    }

private:
    // Returns true when the tag was consumed; on false the stack is unchanged and the caller shows
    // the text.
    template <class Stack> static bool apply_tag(std::string_view tag, Stack& stack) {
        if (!tag.empty() && tag[0] == '/') {
            const std::string_view name = tag.substr(1);
            char kind = 0;
            if (equals_lower(name, "color"))
                kind = 'c';
            else if (equals_lower(name, "b"))
                kind = 'b';
            else if (equals_lower(name, "i"))
                kind = 'i';
            else if (equals_lower(name, "size"))
                kind = 's';
            // Only the innermost open tag can be closed: with b then i open, an end tag for b is
            // refused and both stay in force.
            if (!kind || stack.empty() || stack.back().kind != kind)
                return false;
            stack.pop_back();
            return true;
        }
        if (equals_lower(tag, "b") || equals_lower(tag, "i")) {
            // Stored in lower case, since the end tag is matched against the lower-case letter.
            stack.push_back({static_cast<char>(std::tolower(static_cast<unsigned char>(tag[0]))), {}});
            return true;
        }
        const size_t eq = tag.find('=');
        if (eq == std::string_view::npos)
            return false;
        const std::string_view name = tag.substr(0, eq);
        const std::string_view value = tag.substr(eq + 1);
        if (equals_lower(name, "color")) {
            Color c;
            if (!parse_color(value, c))
                return false;
            stack.push_back({'c', c});
            return true;
        }
        if (equals_lower(name, "size")) {
            if (value.empty())
                return false;
            // Digits and dots only, so 120% is refused; the number itself is not kept.
            for (char ch : value)
                if (!std::isdigit(static_cast<unsigned char>(ch)) && ch != '.')
                    return false;
            stack.push_back({'s', {}});
            return true;
        }
        return false;
    }

    // Folds `s` alone, so `lower` must already be lower case; the cast keeps bytes above 127 from
    // reaching tolower as negative values.
    static bool equals_lower(std::string_view s, std::string_view lower) {
        if (s.size() != lower.size())
            return false;
        for (size_t i = 0; i < s.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(s[i])) != lower[i])
                return false;
        return true;
    }
};

} // namespace eng::sdl
