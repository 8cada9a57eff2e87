#pragma once
// EntryText: a text field of a bookshelf entry, kept in 16 bytes.
//
// An entry has up to eleven text fields and most of them are empty or a few
// characters long, so the field is sized for that: a text of up to 15
// characters sits in the field itself and costs nothing more. A longer text
// lives either in an allocation of its own (texts the program sets) or in a
// shared block that a loader fills with the long texts of many entries one
// after another (`TextBlockWriter`), so that loading a bookshelf does not
// allocate once per field. A block is freed when the last text in it goes;
// texts in it never change (assigning to a field gives it new storage), so
// copying a field from a block only counts one more user of the block.
//
// The field reads like a `std::string`: it converts to `std::string_view`
// and to `std::string`, compares with texts, and is assigned from them. The
// characters are always followed by a null character (`c_str`).

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace libraxis {

class TextBlockWriter;

class EntryText {
public:
    using size_type = std::size_t;
    using value_type = char;
    using const_iterator = const char*;
    using iterator = const char*;
    static constexpr size_type npos = std::string_view::npos;
    // Texts up to this long need no storage outside the field.
    static constexpr size_type inPlaceCapacity = 15;

    EntryText() noexcept { setEmpty(); }
    // Explicit, so that a choice between a field and a `std::string` (`?:`)
    // is a `std::string`.
    explicit EntryText(std::string_view text) { setOwned(text); }
    explicit EntryText(const std::string& text) : EntryText(std::string_view(text)) {}
    EntryText(const char* text) : EntryText(std::string_view(text)) {}
    EntryText(const EntryText& other);
    EntryText(EntryText&& other) noexcept : bytes_(other.bytes_) { other.setEmpty(); }
    ~EntryText() { release(); }

    EntryText& operator=(const EntryText& other);
    EntryText& operator=(EntryText&& other) noexcept;
    EntryText& operator=(std::string_view text)
    {
        // A short text over a short text needs no storage (and may be a view of this very field).
        if (isInPlace() && text.size() <= inPlaceCapacity) {
            setInPlace(text);
            return *this;
        }
        return assignOutside(text);
    }
    EntryText& operator=(const std::string& text) { return *this = std::string_view(text); }
    EntryText& operator=(const char* text) { return *this = std::string_view(text); }
    EntryText& operator+=(std::string_view text);
    EntryText& operator+=(char c) { return *this += std::string_view(&c, 1); }
    EntryText& assign(std::string_view text) { return *this = text; }
    EntryText& append(std::string_view text) { return *this += text; }
    void clear() noexcept { release(); setEmpty(); }
    void swap(EntryText& other) noexcept { std::swap(bytes_, other.bytes_); }

    std::string_view view() const noexcept { return {data(), size()}; }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const noexcept { return view(); }
    operator std::string() const { return str(); }

    const char* data() const noexcept { return isInPlace() ? bytes_.inPlace : bytes_.outside.text; }
    const char* c_str() const noexcept { return data(); }
    size_type size() const noexcept
    {
        return isInPlace() ? inPlaceCapacity - static_cast<unsigned char>(bytes_.inPlace[tagByte])
                           : bytes_.outside.size;
    }
    size_type length() const noexcept { return size(); }
    bool empty() const noexcept { return size() == 0; }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size(); }
    char operator[](size_type i) const noexcept { return data()[i]; }
    char front() const noexcept { return data()[0]; }
    char back() const noexcept { return data()[size() - 1]; }

    size_type find(std::string_view text, size_type from = 0) const noexcept { return view().find(text, from); }
    size_type find(char c, size_type from = 0) const noexcept { return view().find(c, from); }
    size_type rfind(std::string_view text, size_type from = npos) const noexcept { return view().rfind(text, from); }
    size_type rfind(char c, size_type from = npos) const noexcept { return view().rfind(c, from); }
    size_type find_first_of(std::string_view set, size_type from = 0) const noexcept
    {
        return view().find_first_of(set, from);
    }
    size_type find_last_of(std::string_view set, size_type from = npos) const noexcept
    {
        return view().find_last_of(set, from);
    }
    std::string substr(size_type from = 0, size_type count = npos) const { return std::string(view().substr(from, count)); }
    int compare(std::string_view text) const noexcept { return view().compare(text); }
    bool starts_with(std::string_view text) const noexcept { return view().starts_with(text); }
    bool ends_with(std::string_view text) const noexcept { return view().ends_with(text); }

    friend bool operator==(const EntryText& a, const EntryText& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const EntryText& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const EntryText& a, const std::string& b) noexcept { return a.view() == b; }
    friend bool operator==(const EntryText& a, const char* b) noexcept { return a.view() == b; }
    friend std::strong_ordering operator<=>(const EntryText& a, const EntryText& b) noexcept
    {
        return a.view() <=> b.view();
    }
    friend std::strong_ordering operator<=>(const EntryText& a, std::string_view b) noexcept { return a.view() <=> b; }

    // Whether the text lies outside the field, in an allocation or a block.
    bool isOutside() const noexcept { return !isInPlace(); }
    // Whether the text lies in a block a loader filled.
    bool isInBlock() const noexcept { return tag() == inBlockTag; }

private:
    friend class TextBlockWriter;

    // The last byte says where the text is: 0 to 15 is the number of unused
    // characters in place (0 doubles as the null after 15 characters).
    static constexpr std::size_t tagByte = 15;
    static constexpr unsigned char ownedTag = 0x80;
    static constexpr unsigned char inBlockTag = 0x40;

    struct Outside {
        const char* text;
        std::uint32_t size;
        std::uint16_t blockOffset; // from the block's start to the text, for texts in a block
        std::uint8_t unused;
        std::uint8_t tag;
    };
    union Bytes {
        char inPlace[16];
        Outside outside;
    };
    static_assert(sizeof(Bytes) == 16);

    unsigned char tag() const noexcept { return static_cast<unsigned char>(bytes_.inPlace[tagByte]); }
    bool isInPlace() const noexcept { return tag() <= inPlaceCapacity; }
    void setEmpty() noexcept
    {
        bytes_.inPlace[0] = '\0';
        bytes_.inPlace[tagByte] = static_cast<char>(inPlaceCapacity);
    }
    void setInPlace(std::string_view text) noexcept
    {
        std::memmove(bytes_.inPlace, text.data(), text.size());
        bytes_.inPlace[text.size()] = '\0';
        bytes_.inPlace[tagByte] = static_cast<char>(inPlaceCapacity - text.size());
    }
    EntryText& assignOutside(std::string_view text);
    void setOwned(std::string_view text);
    void release() noexcept
    {
        if (!isInPlace())
            releaseOutside();
    }
    void releaseOutside() noexcept;

    Bytes bytes_;
};

static_assert(sizeof(EntryText) == 16);

std::string operator+(const EntryText& a, std::string_view b);
std::string operator+(std::string_view a, const EntryText& b);
std::string operator+(const EntryText& a, const std::string& b);
std::string operator+(const std::string& a, const EntryText& b);
std::string operator+(const EntryText& a, const char* b);
std::string operator+(const char* a, const EntryText& b);
std::string operator+(const EntryText& a, char b);
std::string operator+(char a, const EntryText& b);
std::string operator+(const EntryText& a, const EntryText& b);
std::ostream& operator<<(std::ostream& out, const EntryText& text);

// Fills shared blocks with the long texts of a load, one after another. Each
// block is handed over to its texts when the writer moves on to the next
// one or is destroyed; the writer itself never frees a block its texts use.
// One writer serves one thread.
class TextBlockWriter {
public:
    TextBlockWriter() = default;
    ~TextBlockWriter() { handOver(); }
    TextBlockWriter(const TextBlockWriter&) = delete;
    TextBlockWriter& operator=(const TextBlockWriter&) = delete;

    // Sets `field` to `text`: in place when short, else in the current block.
    void assign(EntryText& field, std::string_view text)
    {
        if (text.size() <= EntryText::inPlaceCapacity)
            field = text;
        else
            assignLong(field, text);
    }

private:
    using Block = std::atomic<std::int64_t>;
    void assignLong(EntryText& field, std::string_view text);
    void startBlock();
    void handOver() noexcept;

    Block* block_ = nullptr;
    std::size_t used_ = 0;        // bytes of the block taken, its header included
    std::int64_t handedOut_ = 0;  // texts placed in the current block
};

} // namespace libraxis

template <>
struct std::hash<libraxis::EntryText> {
    std::size_t operator()(const libraxis::EntryText& text) const noexcept
    {
        return std::hash<std::string_view>()(text.view());
    }
};
