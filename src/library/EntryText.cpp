/*
 * Keeps a text in one of three places: inside the field when short, in an allocation the field
 * owns, or in a counted block shared by many texts. The field's tag tells which, and copying and
 * releasing branch on it. TextBlockWriter fills one block at a time and gives up its hold on it in
 * handOver.
 */
#include "library/EntryText.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <type_traits>
#include <stdexcept>
#include <utility>

namespace libraxis {

namespace {

// Block offsets are kept in 16 bits.
constexpr std::size_t blockBytes = 65536 - 64;
// Longer texts get an allocation of their own, so a block is never mostly wasted.
constexpr std::size_t longestTextInBlock = 1024;
// Far above the number of texts one block has room for, so destroying them cannot bring the count
// to zero early.
constexpr std::int64_t writerBias = std::int64_t(1) << 40;

// A block starts with the count of the texts that use it, then the texts,
// each followed by a null character. While a writer still fills it the count
// carries a large bias, so that texts destroyed meanwhile cannot free it.
using Block = std::atomic<std::int64_t>;
// Blocks are freed without running a destructor for the counter.
static_assert(std::is_trivially_destructible_v<Block>);

Block* blockOf(const char* text, std::uint16_t offset)
{
    return reinterpret_cast<Block*>(const_cast<char*>(text) - offset);
}

void dropBlockUser(Block* block) noexcept
{
    // fetch_sub returns the count before the subtraction, so 1 means that this was the last user.
    if (block->fetch_sub(1, std::memory_order_acq_rel) == 1) {
        std::free(block);
    }
}

} // namespace

// Overwrites bytes_ without releasing what it held, so the caller must not leave an outside text
// there that this field still owns.
void EntryText::setOwned(std::string_view text)
{
    if (text.size() <= inPlaceCapacity) {
        setInPlace(text);
        return;
    }
    if (text.size() >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("entry text too long");
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy)
        throw std::bad_alloc();
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    bytes_.outside = {copy, static_cast<std::uint32_t>(text.size()), 0, 0, ownedTag};
}

void EntryText::releaseOutside() noexcept
{
    if (tag() == ownedTag)
        std::free(const_cast<char*>(bytes_.outside.text));
    else
        dropBlockUser(blockOf(bytes_.outside.text, bytes_.outside.blockOffset));
}

EntryText::EntryText(const EntryText& other) : bytes_(other.bytes_)
{
    // A block text is shared by counting one more user. An owned text needs a second allocation,
    // or both fields would free the same pointer.
    if (other.isInBlock())
        blockOf(bytes_.outside.text, bytes_.outside.blockOffset)->fetch_add(1, std::memory_order_relaxed);
    else if (other.tag() == ownedTag)
        setOwned(other.view());
}

EntryText& EntryText::operator=(const EntryText& other)
{
    if (this != &other) {
        EntryText copy(other);
        swap(copy);
    }
    return *this;
}

EntryText& EntryText::operator=(EntryText&& other) noexcept
{
    if (this != &other) {
        release();
        // The bytes change hands as they are; emptying the source keeps the block count right and
        // prevents a double free.
        bytes_ = other.bytes_;
        other.setEmpty();
    }
    return *this;
}

EntryText& EntryText::assignOutside(std::string_view text)
{
    // The text may be a view of this very field: copy it before letting go.
    EntryText copy(text);
    swap(copy);
    return *this;
}

EntryText& EntryText::operator+=(std::string_view text)
{
    // Joined in a separate string first, because the added text may be a view of this field.
    std::string joined;
    joined.reserve(size() + text.size());
    joined.append(view()).append(text);
    return *this = std::string_view(joined);
}

std::string operator+(const EntryText& a, std::string_view b)
{
    std::string out;
    out.reserve(a.size() + b.size());
    return out.append(a.view()).append(b);
}

std::string operator+(std::string_view a, const EntryText& b)
{
    std::string out;
    out.reserve(a.size() + b.size());
    return out.append(a).append(b.view());
}

std::string operator+(const EntryText& a, const std::string& b) { return a + std::string_view(b); }
std::string operator+(const std::string& a, const EntryText& b) { return std::string_view(a) + b; }
std::string operator+(const EntryText& a, const char* b) { return a + std::string_view(b); }
std::string operator+(const char* a, const EntryText& b) { return std::string_view(a) + b; }
std::string operator+(const EntryText& a, char b) { return a + std::string_view(&b, 1); }
std::string operator+(char a, const EntryText& b) { return std::string_view(&a, 1) + b; }
std::string operator+(const EntryText& a, const EntryText& b) { return a + b.view(); }

std::ostream& operator<<(std::ostream& out, const EntryText& text) { return out << text.view(); }

void TextBlockWriter::assignLong(EntryText& field, std::string_view text)
{
    if (text.size() > longestTextInBlock) {
        field = text;
        return;
    }
    // One byte more is needed for the null character: with 472 bytes left, a text of 471 fits and
    // one of 472 starts a new block.
    if (!block_ || blockBytes - used_ < text.size() + 1)
        startBlock();
    char* const start = reinterpret_cast<char*>(block_);
    char* const copy = start + used_;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    // Released only after the copy, since the text may lie in this field's old storage.
    field.release();
    field.bytes_.outside = {copy, static_cast<std::uint32_t>(text.size()), static_cast<std::uint16_t>(used_), 0,
                            EntryText::inBlockTag};
    used_ += text.size() + 1;
    ++handedOut_;
}

void TextBlockWriter::startBlock()
{
    // Done before the allocation, so that a failure leaves the writer without a block and not with
    // a full one.
    handOver();
    void* memory = std::malloc(blockBytes);
    if (!memory)
        throw std::bad_alloc();
    block_ = new (memory) Block(writerBias);
    used_ = sizeof(Block);
    handedOut_ = 0;
}

void TextBlockWriter::handOver() noexcept
{
    if (!block_)
        return;
    // From now on the block lives exactly as long as its texts.
    const std::int64_t bias = writerBias - handedOut_;
    // With 3 texts handed out and 1 destroyed, the count is the bias less 1; taking off the bias
    // less 3 leaves 2, the texts still alive. If all 3 are gone, the count equals the amount taken
    // off and the block is freed here.
    if (block_->fetch_sub(bias, std::memory_order_acq_rel) == bias)
        std::free(block_);
    block_ = nullptr;
}

} // namespace libraxis
