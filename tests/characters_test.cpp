// Latin-9 characters and their way into and out of UTF-8.
#include "app/editor.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

std::string to_latin9(const std::string &utf8, int32_t &result, uint32_t &outside)
{
    std::string text(utf8.size(), '\0');
    result = utf8_to_latin9(utf8.data(), static_cast<int32_t>(utf8.size()), &text[0], outside);
    return result >= 0 ? text.substr(0, static_cast<size_t>(result)) : std::string();
}

std::string to_utf8(const std::string &latin9)
{
    std::string bytes(latin9.size() * 3, '\0');
    int32_t size = latin9_to_utf8(latin9.data(), static_cast<int32_t>(latin9.size()), &bytes[0],
                                  static_cast<int32_t>(bytes.size()));
    return bytes.substr(0, static_cast<size_t>(size));
}

TEST(Characters, UTF8OfEveryPrintableCharacterComesBackAsIt)
{
    for (int b = 0x20; b < 0x100; b++) {
        if (b >= 0x7F && b < 0xA0)
            continue;
        const std::string one(1, static_cast<char>(b));
        int32_t result = 0;
        uint32_t outside = 0;
        EXPECT_EQ(to_latin9(to_utf8(one), result, outside), one) << b;
        EXPECT_EQ(static_cast<int32_t>(to_utf8(one).size()), utf8_size(one[0])) << b;
    }
}

TEST(Characters, BytesThatAreNoUTF8OrNotLatin9AreTold)
{
    const struct {
        const char *bytes;
        int32_t result;
        uint32_t outside;
    } cases[] = {
        {"caf\xc3\xa9", 4, 0},                 // é
        {"5 \xe2\x82\xac", 3, 0},              // €, which Latin-1 lacks
        {"caf\xe9", -1, 0},                    // Latin-1's é
        {"\xc3", -1, 0},                       // cut off
        {"\xc0\xaf", -1, 0},                   // an overlong '/'
        {"\xed\xa0\x80", -1, 0},               // a surrogate
        {"\xf4\x90\x80\x80", -1, 0},           // past U+10FFFF
        {"\xc2\xa4", -2, 0xA4},                // ¤: Latin-1's, not Latin-9's
        {"e\xcc\x81", -2, 0x301},              // é decomposed
        {"\xf0\x9f\x98\x80 \xff", -1, 0},      // outside, then no UTF-8 at all
        {"\xe2\x80\x9c" "a", -2, 0x201C},      // a curly quote
    };
    for (const auto &c : cases) {
        int32_t result = 0;
        uint32_t outside = 0;
        to_latin9(c.bytes, result, outside);
        EXPECT_EQ(result, c.result) << c.bytes;
        if (c.result == -2) {
            EXPECT_EQ(outside, c.outside) << c.bytes;
        }
        // Asked without a place to write, it says the same.
        EXPECT_EQ(utf8_to_latin9(c.bytes, static_cast<int32_t>(strlen(c.bytes)), NULL, outside), c.result) << c.bytes;
    }
}

// A name shows what it can: Latin-9's characters as themselves, a '?' for
// each character it lacks and for each byte of an 8-bit encoding.
TEST(Characters, UTF8ShownPutsAQuestionMarkForWhatCannotBeShown)
{
    const struct {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"notes.txt", "notes.txt"},
        {"caf\xc3\xa9.txt", "caf\xe9.txt"},
        {"\xe2\x82\xac 5.txt", "\xa4 5.txt"},                 // €
        {"caf\xe9.txt", "caf?.txt"},                           // Latin-1's é
        {"\xe6\x97\xa5\xe6\x9c\xac.txt", "??.txt"},           // two characters outside Latin-9
        {"e\xcc\x81.txt", "e?.txt"},                          // a combining accent
        {"\xc2\x85x", "?x"},                                  // a control code
        {"\xc3", "?"},                                         // cut off
        {"\xc3\xa9\xc3", "\xe9?"},
        {"\xf0\x9f\x98\x80\xff.txt", "??.txt"},
    };
    for (const auto &c : cases) {
        std::string text = c.bytes;
        const int32_t length = utf8_to_shown(text.data(), static_cast<int32_t>(text.size()), &text[0], false);
        EXPECT_EQ(text.substr(0, static_cast<size_t>(length)), c.shown) << c.bytes;
    }
}

TEST(Characters, CaseAndAccentsFollowLatin9)
{
    EXPECT_EQ(upper_case('\xe9'), '\xc9');  // é É
    EXPECT_EQ(lower_case('\xbe'), '\xff');  // Ÿ ÿ, apart in Latin-9
    EXPECT_EQ(upper_case('\xbd'), '\xbc');  // œ Œ
    EXPECT_EQ(upper_case('\xdf'), '\xdf');  // ß has no capital of one character
    EXPECT_TRUE(is_letter('\xe6'));
    EXPECT_FALSE(is_letter('\xa4'));        // €
    EXPECT_FALSE(is_letter('1'));

    const struct {
        char letter;
        int accent;
        char gives;
    } cases[] = {
        {'e', ACCENT_ACUTE, '\xe9'},      {'E', ACCENT_ACUTE, '\xc9'},   {'\xe9', ACCENT_GRAVE, '\xe8'},
        {'c', ACCENT_CEDILLA, '\xe7'},    {'n', ACCENT_TILDE, '\xf1'},   {'a', ACCENT_RING, '\xe5'},
        {'u', ACCENT_DIAERESIS, '\xfc'},  {'Y', ACCENT_DIAERESIS, '\xbe'}, {'s', ACCENT_CARON, '\xa8'},
        {'o', ACCENT_CIRCUMFLEX, '\xf4'}, {'q', ACCENT_ACUTE, '\0'},     {'1', ACCENT_ACUTE, '\0'},
        {'\xdf', ACCENT_ACUTE, '\0'},
    };
    for (const auto &c : cases)
        EXPECT_EQ(with_accent(c.letter, c.accent), c.gives) << c.letter << " " << c.accent;
}

} // namespace

namespace {

// The committed table is what the script writes now, but for the line that
// names the Python it came from.
std::string tables_of(const std::string &path)
{
    std::ifstream in(path);
    std::string line, tables;
    while (std::getline(in, line))
        if (line.rfind("//", 0) != 0)
            tables += line + "\n";
    return tables;
}

TEST(Characters, TableIsWhatItsScriptWrites)
{
    if (system("command -v python3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no python3 here to write the table";
    const std::string written = std::string(QUILLET_BINARY_DIR) + "/latin9_table.inc";
    const std::string command = std::string(QUILLET_SOURCE_DIR) + "/scripts/make-latin9 " + written;
    ASSERT_EQ(system(command.c_str()), 0);
    EXPECT_EQ(tables_of(written), tables_of(std::string(QUILLET_SOURCE_DIR) + "/src/document/latin9_table.inc"))
        << "run scripts/make-latin9";
}

} // namespace
