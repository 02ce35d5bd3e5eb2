#include "platform/JsonScan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/HexDigit.h"
#include "platform/Utf8.h"

namespace eng::JsonScan {
namespace {

bool is_space(char c) {
    // Every byte of white space is below '!': the usual byte is told apart by one compare.
    return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || c == '\t' || c == '\n' || c == '\r');
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Printable ASCII other than the quote and the backslash: taken as it stands inside a string.
constexpr auto kPlain = [] {
    std::array<bool, 256> t{};
    for (int c = 0x20; c < 0x80; ++c)
        t[static_cast<size_t>(c)] = c != '"' && c != '\\';
    return t;
}();

// Where the first of eight bytes lies that ends a run of plain string text (kPlain): a quote, a backslash, a
// control byte or one past ASCII; 8 when all eight are plain. Each mask below can flag a false byte only above a
// true one (a borrow runs upwards), so the lowest flag is exact.
unsigned first_special(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    // The first byte lowest, so that a borrow runs towards later bytes.
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
    const auto zero_byte = [](std::uint64_t x) { return (x - kOnes) & ~x & kHigh; };
    const std::uint64_t special =
        (v & kHigh) | ((v - kOnes * 0x20) & ~v & kHigh) | zero_byte(v ^ (kOnes * '"')) | zero_byte(v ^ (kOnes * '\\'));
    return special == 0 ? 8 : static_cast<unsigned>(std::countr_zero(special)) / 8;
}

// From `at`, the index of the first byte that is not plain string text (kPlain), or n. Most of a message is plain
// ASCII inside strings: it is passed sixteen bytes at a time where the processor compares them at once.
[[gnu::always_inline]] inline size_t plain_end(const char* d, size_t at, size_t n) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), space = _mm_set1_epi8(0x20);
    while (at + 16 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at));
        // Signed, a byte past ASCII is below the space too.
        const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                                             _mm_cmplt_epi8(v, space));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(special));
        if (mask != 0)
            return at + static_cast<unsigned>(std::countr_zero(mask));
        at += 16;
    }
#endif
    while (at + 8 <= n) {
        const unsigned plain = first_special(d + at);
        at += plain;
        if (plain < 8)
            return at;
    }
    while (at < n && kPlain[static_cast<unsigned char>(d[at])])
        ++at;
    return at;
}

// Told of each value as the scanner reads it; the check needs nothing.
struct NoSink {
    void begin_object() {}
    void key(std::string_view, bool) {}
    void end_object() {}
    void begin_array() {}
    void end_array() {}
    void string(std::string_view, bool) {}
    void number(std::string_view, bool) {}
    void literal(char) {}
};

// Reads one value at a time from pos_; every step checks what it reads, and tells the sink what it read.
template <class Sink = NoSink> class Scanner {
public:
    explicit Scanner(std::string_view text, Sink* sink = nullptr) : s_(text), sink_(sink) {}

    // Compact text has no white space between tokens: the usual case is one compare.
    [[gnu::always_inline]] void skip_space() {
        while (pos_ < s_.size() && is_space(s_[pos_]))
            ++pos_;
    }
    bool at_end() const { return pos_ >= s_.size(); }
    char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
    size_t pos() const { return pos_; }
    bool eat(char c) {
        if (peek() != c)
            return false;
        ++pos_;
        return true;
    }
    // The colon after a name, white space allowed around it: compact text needs one compare.
    [[gnu::always_inline]] bool eat_spaced(char c) {
        if (eat(c))
            return true;
        skip_space();
        return eat(c);
    }
    // A member's value or an element: a string (most of them) is read here at once, the rest through value().
    [[gnu::always_inline]] bool item(int depth) { return peek() == '"' ? string(false) : value(depth); }
    // After a member or an element: 1 when `close` ended the container, 0 after a ',' (and the space after it),
    // -1 when neither came.
    [[gnu::always_inline]] int after_item(char close) {
        if (!eat(',')) {
            skip_space();
            if (eat(close))
                return 1;
            if (!eat(','))
                return -1;
        }
        skip_space();
        return 0;
    }
    const char* error() const { return error_; }
    // Whether the string read last held an escape.
    bool last_escaped() const { return last_escaped_; }

    bool value(int depth) {
        switch (peek()) {
        case '{':
            return object(depth + 1);
        case '[':
            return array(depth + 1);
        case '"':
            return string(false);
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            if (peek() == '-' || is_digit(peek()))
                return number();
            return fail(at_end() ? "unexpected end" : "unexpected character");
        }
    }

    // At a '"': reads the string and its closing quote.
    [[gnu::always_inline]] bool string(bool is_key) {
        const size_t start = ++pos_;
        const char* const d = s_.data();
        const size_t n = s_.size();
        bool escaped = false;
        for (;;) {
            pos_ = plain_end(d, pos_, n);
            if (pos_ >= n)
                return fail("unterminated string");
            const auto c = static_cast<unsigned char>(d[pos_]);
            if (c == '"') {
                last_escaped_ = escaped;
                if (sink_) {
                    const std::string_view body(d + start, pos_ - start);
                    if (is_key)
                        sink_->key(body, escaped);
                    else
                        sink_->string(body, escaped);
                }
                ++pos_;
                return true;
            }
            if (c == '\\') {
                escaped = true;
                if (!escape())
                    return false;
            } else if (c < 0x20) {
                return fail("control character in a string");
            } else if (!utf8(c)) {
                return false;
            }
        }
    }

private:
    bool fail(const char* why) {
        if (!error_)
            error_ = why;
        return false;
    }

    bool literal(std::string_view word) {
        if (s_.size() - pos_ < word.size() || std::memcmp(s_.data() + pos_, word.data(), word.size()) != 0)
            return fail("bad literal");
        pos_ += word.size();
        if (sink_)
            sink_->literal(word[0]);
        return true;
    }

    bool digits() {
        if (!is_digit(peek()))
            return fail("bad number");
        while (is_digit(peek()))
            ++pos_;
        return true;
    }

    bool number() {
        const size_t start = pos_;
        // The usual number is a short whole one: read in one loop, with the leading-zero rule; the rest of the
        // grammar below.
        {
            size_t p = pos_ + (s_[pos_] == '-' ? 1 : 0);
            const size_t int_start = p;
            while (p < s_.size() && is_digit(s_[p]))
                ++p;
            const size_t digits = p - int_start;
            const bool more = p < s_.size() && (s_[p] == '.' || s_[p] == 'e' || s_[p] == 'E');
            if (digits > 0 && digits < 308 && !more && (s_[int_start] != '0' || digits == 1)) {
                pos_ = p;
                if (sink_)
                    sink_->number(s_.substr(start, p - start), true);
                return true;
            }
        }
        eat('-');
        // The decimal exponent of the first significant digit, to spot a value past the double range.
        long magnitude = 0;
        bool significant = false;
        if (eat('0')) {
            if (is_digit(peek()))
                return fail("leading zero in a number");
        } else {
            const size_t int_start = pos_;
            if (!digits())
                return false;
            magnitude = static_cast<long>(pos_ - int_start) - 1;
            significant = true;
        }
        if (eat('.')) {
            const size_t frac_start = pos_;
            if (!digits())
                return false;
            for (size_t i = frac_start; !significant && i < pos_; ++i)
                if (s_[i] != '0') {
                    magnitude = -static_cast<long>(i - frac_start) - 1;
                    significant = true;
                }
        }
        if (peek() == 'e' || peek() == 'E') {
            ++pos_;
            const bool negative = peek() == '-';
            if (!eat('+'))
                eat('-');
            const size_t exp_start = pos_;
            if (!digits())
                return false;
            long exponent = 0;
            for (size_t i = exp_start; i < pos_ && exponent < 100000; ++i)
                exponent = exponent * 10 + (s_[i] - '0');
            magnitude += negative ? -exponent : exponent;
        }
        // A tree holds numbers as doubles at most: past their range the parser refuses the text, so do we.
        const std::string_view text = s_.substr(start, pos_ - start);
        if (significant && magnitude >= 308) {
            const double v = std::strtod(std::string(text).c_str(), nullptr);
            if (!std::isfinite(v))
                return fail("number out of range");
        }
        if (sink_)
            sink_->number(text, text.find_first_of(".eE") == std::string_view::npos);
        return true;
    }

    bool object(int depth) {
        if (depth > kMaxDepth)
            return fail("nested too deeply");
        ++pos_;
        if (sink_)
            sink_->begin_object();
        skip_space();
        if (eat('}'))
            return closed_object();
        for (;;) {
            if (peek() != '"')
                return fail("object member name expected");
            if (!string(true))
                return false;
            if (!eat_spaced(':'))
                return fail("':' expected");
            skip_space();
            if (!item(depth))
                return false;
            const int next = after_item('}');
            if (next > 0)
                return closed_object();
            if (next < 0)
                return fail("',' or '}' expected");
        }
    }

    bool array(int depth) {
        if (depth > kMaxDepth)
            return fail("nested too deeply");
        ++pos_;
        if (sink_)
            sink_->begin_array();
        skip_space();
        if (eat(']'))
            return closed_array();
        for (;;) {
            if (!item(depth))
                return false;
            const int next = after_item(']');
            if (next > 0)
                return closed_array();
            if (next < 0)
                return fail("',' or ']' expected");
        }
    }

    // Four hex digits after "\u", at pos_.
    bool hex4(std::uint32_t& out) {
        if (pos_ + 4 > s_.size())
            return fail("short \\u escape");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hex_digit(s_[pos_++]);
            if (d < 0)
                return fail("bad \\u escape");
            out = out * 16 + static_cast<std::uint32_t>(d);
        }
        return true;
    }

    // At a '\\'. A high surrogate must be followed by its low half, as a tree parser demands.
    [[gnu::noinline]] bool escape() {
        ++pos_;
        const char c = peek();
        ++pos_;
        switch (c) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            return true;
        case 'u': {
            std::uint32_t unit = 0;
            if (!hex4(unit))
                return false;
            if (unit >= 0xDC00 && unit <= 0xDFFF)
                return fail("lone low surrogate");
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                std::uint32_t low = 0;
                if (!eat('\\') || !eat('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF)
                    return fail("high surrogate without its low half");
            }
            return true;
        }
        default:
            return fail("bad escape");
        }
    }

    // A multi-byte UTF-8 sequence led by c at pos_: no overlong forms, no surrogates, nothing past U+10FFFF.
    [[gnu::noinline]] bool utf8(unsigned char) {
        const size_t n = eng::utf8::sequence_at(s_, pos_);
        if (n < 2)
            return fail("invalid UTF-8");
        pos_ += n;
        return true;
    }

    bool closed_object() {
        if (sink_)
            sink_->end_object();
        return true;
    }
    bool closed_array() {
        if (sink_)
            sink_->end_array();
        return true;
    }

    std::string_view s_;
    Sink* sink_;
    size_t pos_ = 0;
    bool last_escaped_ = false;
    const char* error_ = nullptr;
};

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_space(s.back()))
        s.remove_suffix(1);
    return s;
}

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::uint32_t hex4_at(std::string_view s, size_t at) {
    std::uint32_t v = 0;
    for (size_t i = at; i < at + 4 && i < s.size(); ++i)
        v = v * 16 + static_cast<std::uint32_t>(hex_digit(s[i]));
    return v;
}

// The contents of a checked string, between its quotes, decoded.
void decode_into(std::string& out, std::string_view body) {
    out.reserve(out.size() + body.size());
    for (size_t i = 0; i < body.size(); ++i) {
        // The text up to the next escape goes in as it stands.
        const size_t escape = body.find('\\', i);
        out.append(body.substr(i, escape - i));
        if (escape == std::string_view::npos)
            break;
        i = escape;
        if (++i >= body.size())
            break;
        switch (body[i]) {
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u': {
            std::uint32_t cp = hex4_at(body, i + 1);
            i += 4;
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 6 < body.size()) {
                const std::uint32_t low = hex4_at(body, i + 3);
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 6;
            }
            append_utf8(out, cp);
            break;
        }
        default: // '"', '\\', '/'
            out += body[i];
        }
    }
}

std::string decoded(std::string_view body, bool escaped) {
    if (!escaped)
        return std::string(body);
    std::string out;
    decode_into(out, body);
    return out;
}

// Builds the tree as the scanner reads, with the number kinds a parsed tree has: a non-negative integer is
// unsigned, a negative one signed, one past 64 bits or one with a fraction or an exponent a double.
class TreeSink {
public:
    Json root;

    struct Open {
        size_t values, keys;
    };
    // What the containers still open hold so far, innermost last; each open container knows where its own begin.
    // Kept per thread from one tree to the next: a message's tree is small, and its own lists cost more than it.
    struct Scratch {
        std::vector<Open> open;
        std::vector<Json> values;
        std::vector<std::string> keys;
    };

    TreeSink() : open_(scratch().open), values_(scratch().values), keys_(scratch().keys) {
        open_.clear();
        values_.clear();
        keys_.clear();
    }
    ~TreeSink() {
        // A big document's room is not kept.
        constexpr size_t kKept = 256;
        values_.clear();
        keys_.clear();
        if (values_.capacity() > kKept || keys_.capacity() > kKept || open_.capacity() > kKept)
            scratch() = Scratch{};
    }
    TreeSink(const TreeSink&) = delete;
    TreeSink& operator=(const TreeSink&) = delete;

    void begin_object() { open_.push_back({values_.size(), keys_.size()}); }
    void begin_array() { open_.push_back({values_.size(), keys_.size()}); }
    // A container is made when it closes, with room for exactly what it holds: filled as it was read, it grew
    // several times, and a growing object copies its members (their names are const, so they do not move).
    void end_object() {
        const Open at = open_.back();
        open_.pop_back();
        Json object(Json::value_t::object);
        auto& members = static_cast<Members&>(object.get_ref<Json::object_t&>());
        members.reserve(values_.size() - at.values);
        for (size_t i = 0; at.values + i < values_.size(); ++i)
            members.emplace_back(std::move(keys_[at.keys + i]), std::move(values_[at.values + i]));
        values_.resize(at.values);
        keys_.resize(at.keys);
        merge_repeated(members);
        place(std::move(object));
    }
    void end_array() {
        const Open at = open_.back();
        open_.pop_back();
        Json array(Json::value_t::array);
        auto& elements = array.get_ref<Json::array_t&>();
        elements.reserve(values_.size() - at.values);
        for (size_t i = at.values; i < values_.size(); ++i)
            elements.push_back(std::move(values_[i]));
        values_.resize(at.values);
        place(std::move(array));
    }
    void key(std::string_view body, bool escaped) {
        if (escaped)
            keys_.push_back(decoded(body, true));
        else
            keys_.emplace_back(body);
    }
    void string(std::string_view body, bool escaped) { place(Json(decoded(body, escaped))); }
    void literal(char first) { place(first == 't' ? Json(true) : first == 'f' ? Json(false) : Json(nullptr)); }
    void number(std::string_view text, bool integer) {
        const char* b = text.data();
        const char* e = b + text.size();
        if (integer && text.front() == '-') {
            std::int64_t v = 0;
            if (std::from_chars(b, e, v).ec == std::errc())
                return place(Json(v));
        } else if (integer) {
            std::uint64_t v = 0;
            if (std::from_chars(b, e, v).ec == std::errc())
                return place(Json(v));
        }
        place(Json(std::strtod(std::string(text).c_str(), nullptr)));
    }

private:
    // The ordered object is a vector of members underneath.
    using Members = Json::object_t::Container;

    static Scratch& scratch() {
        thread_local Scratch kept;
        return kept;
    }

    void place(Json&& value) {
        if (open_.empty())
            root = std::move(value);
        else
            values_.push_back(std::move(value));
    }

    // A small object is checked for a repeated name by walking it: cheaper than an index.
    static constexpr size_t kWalked = 16;
    static bool walk_finds_repeat(const Members& members) {
        for (size_t i = 1; i < members.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (members[i].first == members[j].first)
                    return true;
        return false;
    }

    // A repeated name keeps its first place and its last value, as the tree parser keeps it.
    static void merge_repeated(Members& members) {
        if (members.size() < 2 || (members.size() <= kWalked && !walk_finds_repeat(members)))
            return;
        std::unordered_map<std::string_view, size_t> first;
        first.reserve(members.size());
        bool repeated = false;
        for (size_t i = 0; i < members.size(); ++i) {
            auto [at, fresh] = first.try_emplace(members[i].first, i);
            if (!fresh) {
                members[at->second].second = std::move(members[i].second);
                repeated = true;
            }
        }
        if (!repeated)
            return;
        Members kept;
        kept.reserve(first.size());
        for (size_t i = 0; i < members.size(); ++i)
            if (first.at(members[i].first) == i)
                kept.emplace_back(members[i].first, std::move(members[i].second));
        members.swap(kept);
    }

    std::vector<Open>& open_;
    std::vector<Json>& values_;
    std::vector<std::string>& keys_;
};

} // namespace

bool check(std::string_view text, std::string* why) {
    Scanner<> sc(text);
    sc.skip_space();
    bool ok = sc.value(0);
    if (ok) {
        sc.skip_space();
        ok = sc.at_end();
        if (!ok && why)
            *why = "text after the value";
    } else if (why) {
        *why = sc.error();
    }
    return ok;
}

namespace {

// A name without escapes compares as it stands; one with escapes is decoded first.
[[gnu::always_inline]] inline bool name_is(std::string_view key, bool escaped, std::string_view name) {
    if (escaped)
        return string_value(key) == name;
    // Names are a few letters: compared here, cheaper than a call to compare them.
    return key.size() == name.size() + 2 && std::equal(name.begin(), name.end(), key.begin() + 1);
}

// The members of the object at the scanner's place, each value checked; on_member gets the name's text (quoted),
// whether it holds an escape, and the value's text. False when it is not a valid object.
// descend(name's text, escaped): a callable that takes the members of this member's value when it is an object
// (walked the same way, in the same pass), or null.
struct NoDescent {
    void (*operator()(std::string_view, bool) const)(std::string_view, bool, std::string_view) { return nullptr; }
};
template <class OnMember, class Descend = NoDescent>
bool walk_object(Scanner<>& sc, std::string_view text, int depth, const OnMember& on_member,
                 const Descend& descend = {}) {
    if (!sc.eat('{'))
        return false;
    sc.skip_space();
    if (sc.eat('}'))
        return true;
    for (;;) {
        const size_t key_start = sc.pos();
        if (sc.peek() != '"' || !sc.string(true))
            return false;
        const std::string_view key = text.substr(key_start, sc.pos() - key_start);
        const bool escaped = sc.last_escaped();
        if (!sc.eat_spaced(':'))
            return false;
        sc.skip_space();
        const size_t start = sc.pos();
        if (sc.peek() == '{') {
            if (auto inner = descend(key, escaped)) {
                if (!walk_object(sc, text, depth + 1, *inner))
                    return false;
            } else if (!sc.item(depth)) {
                return false;
            }
        } else if (!sc.item(depth)) {
            return false;
        }
        on_member(key, escaped, text.substr(start, sc.pos() - start));
        const int next = sc.after_item('}');
        if (next != 0)
            return next > 0;
    }
}

} // namespace

namespace {

// The elements of the array that is the whole text, each checked; on_element gets each one's text. The named
// members of the object element at index object_at are found while it is checked (found[i] for names[i]).
template <class OnElement>
bool walk_array(std::string_view text, size_t object_at, std::span<const std::string_view> names,
                std::span<std::optional<std::string_view>> found, const OnElement& on_element,
                MemberRecord* record = nullptr, size_t record_of = 0, bool* only_named = nullptr) {
    text = trimmed(text);
    Scanner<> sc(text);
    if (!sc.eat('['))
        return false;
    sc.skip_space();
    if (sc.eat(']'))
        return true;
    for (size_t index = 0;; ++index) {
        const size_t start = sc.pos();
        if (index == object_at && sc.peek() == '{' && !names.empty()) {
            // This element's named members are found while it is checked: nothing reads it again to find them.
            // The members of names[record_of]'s object go into the record as they are checked.
            const auto note = [record](std::string_view key, bool escaped, std::string_view value) {
                if (escaped) {
                    record->complete = false;
                    return;
                }
                const std::string_view name = key.substr(1, key.size() - 2);
                for (size_t i = 0; i < record->count; ++i)
                    if (record->members[i].name == name) {
                        record->members[i].value = value; // the last one counts, as in a tree
                        return;
                    }
                if (record->count == MemberRecord::kMost) {
                    record->complete = false;
                    return;
                }
                record->members[record->count++] = {name, value};
            };
            const auto descend = [&](std::string_view key, bool escaped) -> const decltype(note)* {
                if (!record || record_of >= names.size() || !name_is(key, escaped, names[record_of]))
                    return nullptr;
                // A repeated name: its last value is the one recorded.
                *record = MemberRecord{};
                record->complete = true;
                return &note;
            };
            if (only_named)
                *only_named = true;
            const bool ok = walk_object(
                sc, text, 2,
                [&](std::string_view key, bool escaped, std::string_view value) {
                    bool named = false;
                    for (size_t i = 0; i < names.size() && i < found.size(); ++i)
                        if (name_is(key, escaped, names[i])) {
                            named = true;
                            found[i] = value;
                            // A repeated name whose last value is no object leaves no record.
                            if (record && i == record_of && value.front() != '{')
                                *record = MemberRecord{};
                        }
                    if (only_named && (!named || escaped))
                        *only_named = false;
                },
                descend);
            if (!ok)
                return false;
        } else if (!sc.item(1)) {
            return false;
        }
        on_element(text.substr(start, sc.pos() - start));
        const int next = sc.after_item(']');
        if (next != 0)
            return next > 0 && sc.at_end();
    }
}

} // namespace

std::optional<size_t> elements(std::string_view text, std::span<std::string_view> first, size_t object_at,
                               std::span<const std::string_view> names,
                               std::span<std::optional<std::string_view>> found, MemberRecord* record, size_t record_of,
                               bool* only_named) {
    size_t count = 0;
    const bool ok = walk_array(
        text, object_at, names, found,
        [&](std::string_view element) {
            if (count < first.size())
                first[count] = element;
            ++count;
        },
        record, record_of, only_named);
    return ok ? std::optional(count) : std::nullopt;
}

std::optional<std::vector<std::string_view>> elements(std::string_view text) {
    std::vector<std::string_view> out;
    if (!walk_array(text, 0, {}, {}, [&](std::string_view element) { out.push_back(element); }))
        return std::nullopt;
    return out;
}

namespace {

// Walks of a text already checked: they only find where things end, and stop at the text's end whatever it holds.

size_t past_space(const char* d, size_t i, size_t n) {
    while (i < n && is_space(d[i]))
        ++i;
    return i;
}

// From the opening quote at i to past the closing one (n when there is none).
size_t past_string(const char* d, size_t i, size_t n) {
    for (++i; i < n;) {
        const void* quote = std::memchr(d + i, '"', n - i);
        if (!quote)
            return n;
        const size_t at = static_cast<size_t>(static_cast<const char*>(quote) - d);
        // Escaped when an odd run of backslashes comes before it; the opening quote ends the run.
        size_t slashes = 0;
        while (d[at - slashes - 1] == '\\')
            ++slashes;
        if (slashes % 2 == 0)
            return at + 1;
        i = at + 1;
    }
    return n;
}

size_t past_value(const char* d, size_t i, size_t n) {
    if (d[i] == '"')
        return past_string(d, i, n);
    if (d[i] == '{' || d[i] == '[') {
        int depth = 0;
        while (i < n) {
            const char c = d[i];
            if (c == '"') {
                i = past_string(d, i, n);
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return i + 1;
            ++i;
        }
        return n;
    }
    while (i < n && d[i] != ',' && d[i] != '}' && d[i] != ']' && !is_space(d[i]))
        ++i;
    return i;
}

} // namespace

std::optional<std::string_view> member(std::string_view text, std::string_view name) {
    // The text was checked when it came in: a second check for every member read cost more than the read.
    text = trimmed(text);
    const char* d = text.data();
    const size_t n = text.size();
    if (n == 0 || d[0] != '{')
        return std::nullopt;
    std::optional<std::string_view> found;
    for (size_t i = 1;;) {
        i = past_space(d, i, n);
        if (i < n && d[i] == '}')
            return found;
        if (i >= n || d[i] != '"')
            return std::nullopt;
        const size_t key_start = i;
        i = past_string(d, i, n);
        const std::string_view key = text.substr(key_start, i - key_start);
        i = past_space(d, i, n);
        if (i >= n || d[i] != ':')
            return std::nullopt;
        i = past_space(d, i + 1, n);
        if (i >= n)
            return std::nullopt;
        const size_t value_start = i;
        i = past_value(d, i, n);
        if (name_is(key, key.find('\\') != std::string_view::npos, name))
            found = text.substr(value_start, i - value_start);
        i = past_space(d, i, n);
        if (i < n && d[i] == ',')
            ++i;
        else if (i < n && d[i] == '}')
            return found;
        else
            return std::nullopt;
    }
}

std::optional<std::string> string_value(std::string_view text) {
    text = trimmed(text);
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return std::nullopt;
    std::string out;
    decode_into(out, text.substr(1, text.size() - 2));
    return out;
}

std::optional<Json> tree(std::string_view text) {
    TreeSink sink;
    Scanner<TreeSink> sc(text, &sink);
    sc.skip_space();
    if (!sc.value(0))
        return std::nullopt;
    sc.skip_space();
    if (!sc.at_end())
        return std::nullopt;
    return std::move(sink.root);
}

} // namespace eng::JsonScan
