// Scripted sessions: parsing a script, and feeding it to the real frame loop
// through the platform double, one button word per read of the buttons.
#include "session_script.h"

#include "app/editor.h"
#include "platform_double.h"
#include "surface_png.h"

#include <SDL.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <ctime>
#include <utime.h>
#include <unistd.h>

namespace {

/* ---------- input names ---------- */

struct input_name {
    const char *name;
    uint32_t mask;
};

constexpr input_name INPUT_NAMES[] = {
    {"up", STICK_UP},
    {"up-left", STICK_UP_LEFT},
    {"left", STICK_LEFT},
    {"down-left", STICK_DOWN_LEFT},
    {"down", STICK_DOWN},
    {"down-right", STICK_DOWN_RIGHT},
    {"right", STICK_RIGHT},
    {"up-right", STICK_UP_RIGHT},
    {"save", BTN_SAVE},
    {"mode", BTN_MODE},
    {"quit-a", BTN_QUIT_A},
    {"quit-b", BTN_QUIT_B},
    {"link", BTN_LINK},
    {"link-alt", BTN_LINK_ALT},
    {"accept-1", BTN_ACCEPT_1},
    {"accept-2", BTN_ACCEPT_2},
    {"accept-3", BTN_ACCEPT_3},
    {"undo", BTN_UNDO},
    {"redo", BTN_REDO},
};

// The diagonal that reaches each corner digit, '1' to '4'.
constexpr uint32_t CORNER_MASKS[] = {STICK_DOWN_LEFT, STICK_UP_LEFT, STICK_UP_RIGHT, STICK_DOWN_RIGHT};

// Generous, so that a script cannot ask for a run that never ends by mistake.
constexpr long MAX_COUNT = 1000000;

// Frames in a row that take no input from the script before the session is
// stopped: an editor that no longer reads it would otherwise run for ever.
constexpr int MAX_FRAMES_WITHOUT_INPUT = 100;

/* ---------- reading a line ---------- */

struct word {
    std::string text;
    bool quoted;
};

struct script_error {
    std::string message;
};

[[noreturn]] void bad(const std::string &message)
{
    throw script_error{message};
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The words of one line; a double-quoted string is one word, with the escapes
// \n \t \r \\ \" and \xHH.
std::vector<word> split_line(std::string_view line)
{
    std::vector<word> words;
    size_t i = 0;
    for (;;) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            i++;
        if (i == line.size())
            return words;
        if (line[i] != '"') {
            size_t from = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                i++;
            words.push_back({std::string(line.substr(from, i - from)), false});
            continue;
        }
        std::string text;
        for (i++;; i++) {
            if (i == line.size())
                bad("a string is not closed: it needs a \" at its end");
            char c = line[i];
            if (c == '"')
                break;
            if (c != '\\') {
                text += c;
                continue;
            }
            if (++i == line.size())
                bad("a string is not closed: it needs a \" at its end");
            switch (line[i]) {
            case 'n': text += '\n'; break;
            case 't': text += '\t'; break;
            case 'r': text += '\r'; break;
            case '\\': text += '\\'; break;
            case '"': text += '"'; break;
            case 'x': {
                int high = i + 1 < line.size() ? hex_digit(line[i + 1]) : -1;
                int low = i + 2 < line.size() ? hex_digit(line[i + 2]) : -1;
                if (high < 0 || low < 0)
                    bad("\\x needs two hex digits");
                text += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default:
                bad(std::string("unknown escape \\") + line[i] + " (known: \\n \\t \\r \\\\ \\\" \\xHH)");
            }
        }
        i++;
        if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            bad("a string must be followed by a space or the line's end");
        words.push_back({text, true});
    }
}

long parse_count(const word &w, const char *what)
{
    char *end = nullptr;
    errno = 0;
    long n = w.quoted ? 0 : strtol(w.text.c_str(), &end, 10);
    if (w.quoted || w.text.empty() || *end != '\0' || errno != 0 || n < 1 || n > MAX_COUNT)
        bad(std::string(what) + " must be a whole number from 1 to " + std::to_string(MAX_COUNT) +
            ", not \"" + w.text + "\"");
    return n;
}

std::string known_inputs()
{
    std::string all;
    for (const input_name &in : INPUT_NAMES)
        all += std::string(all.empty() ? "" : ", ") + in.name;
    return all;
}

// Names joined by '+', as in up+right, or a word in hex, as in 0x0440.
uint32_t parse_inputs(const word &w)
{
    if (w.quoted || w.text.empty())
        bad("inputs are names joined by '+', such as up+right, or a hex word such as 0x0440");
    if (w.text.rfind("0x", 0) == 0) {
        char *end = nullptr;
        errno = 0;
        unsigned long value = strtoul(w.text.c_str() + 2, &end, 16);
        if (w.text.size() == 2 || *end != '\0' || errno != 0 || value > 0xFFFFFFFFul)
            bad("\"" + w.text + "\" is no 32-bit hex word");
        return static_cast<uint32_t>(value);
    }
    uint32_t mask = 0;
    size_t from = 0;
    while (from <= w.text.size()) {
        size_t plus = w.text.find('+', from);
        std::string name = w.text.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
        bool found = false;
        for (const input_name &in : INPUT_NAMES)
            if (name == in.name) {
                mask |= in.mask;
                found = true;
            }
        if (!found)
            bad("unknown input \"" + name + "\"; the inputs are " + known_inputs() + ", or a hex word");
        if (plus == std::string::npos)
            break;
        from = plus + 1;
    }
    return mask;
}

std::string parse_corners(const word &w)
{
    if (w.quoted || w.text.empty())
        bad("a stroke is written as corner digits 1 to 4, such as 134");
    if (w.text.size() >= STROKE_SIZE)
        bad("a stroke holds at most " + std::to_string(STROKE_SIZE - 1) + " corners");
    for (size_t i = 0; i < w.text.size(); i++) {
        char c = w.text[i];
        if (c == '5' || c == '6')
            bad(std::string("the suffix ") + c + " is not a corner: write the " +
                (c == '5' ? "#punctuation" : "#extended") + " stroke first");
        if (c < '1' || c > '4')
            bad(std::string("'") + c + "' is no corner digit; the corners are 1 to 4");
        if (i > 0 && w.text[i - 1] == c)
            bad(std::string("corner ") + c + " twice in a row is recorded once: write it once");
    }
    return w.text;
}

void expect_words(const std::vector<word> &words, size_t least, size_t most, const char *usage)
{
    if (words.size() < least || words.size() > most)
        bad(std::string("usage: ") + usage);
}

const word &quoted(const std::vector<word> &words, size_t i, const char *usage)
{
    if (!words[i].quoted)
        bad(std::string("the text must be in double quotes; usage: ") + usage);
    return words[i];
}

const word &bare(const std::vector<word> &words, size_t i, const char *usage)
{
    if (words[i].quoted || words[i].text.empty())
        bad(std::string("a file name is written without quotes; usage: ") + usage);
    return words[i];
}

session_step parse_step(const std::vector<word> &words, int line)
{
    const std::string &verb = words[0].text;
    session_step step;
    step.line = line;
    if (words[0].quoted)
        bad("a line starts with a step's name, not a string");
    if (verb == "hold") {
        expect_words(words, 3, 3, "hold <inputs> <frames>");
        step.kind = step_kind::hold;
        step.word = parse_inputs(words[1]);
        step.count = static_cast<int>(parse_count(words[2], "the number of frames"));
    } else if (verb == "rest") {
        expect_words(words, 2, 2, "rest <frames>");
        step.kind = step_kind::hold;
        step.count = static_cast<int>(parse_count(words[1], "the number of frames"));
    } else if (verb == "press") {
        expect_words(words, 2, 3, "press <inputs> [<times>]");
        step.kind = step_kind::press;
        step.word = parse_inputs(words[1]);
        if (words.size() == 3)
            step.count = static_cast<int>(parse_count(words[2], "the number of presses"));
    } else if (verb == "stroke" || verb == "corners") {
        expect_words(words, 2, 2, verb == "stroke" ? "stroke <corner digits>" : "corners <corner digits>");
        step.kind = verb == "stroke" ? step_kind::stroke : step_kind::corners;
        step.text = parse_corners(words[1]);
    } else if (verb == "type") {
        expect_words(words, 2, 2, "type \"<text>\"");
        step.kind = step_kind::type;
        step.text = quoted(words, 1, "type \"<text>\"").text;
        if (step.text.empty())
            bad("type needs some text");
    } else if (verb == "command") {
        expect_words(words, 2, 3, "command <name> [<times>], such as command backspace 2");
        step.kind = step_kind::command;
        step.text = words[1].text[0] == '#' ? words[1].text : "#" + words[1].text;
        if (words[1].quoted || step.text.size() < 2)
            bad("usage: command <name> [<times>], such as command backspace 2");
        if (words.size() == 3)
            step.count = static_cast<int>(parse_count(words[2], "the number of times"));
    } else if (verb == "screenshot") {
        expect_words(words, 2, 2, "screenshot <file.png>");
        step.kind = step_kind::screenshot;
        step.name = bare(words, 1, "screenshot <file.png>").text;
    } else if (verb == "write-file" || verb == "expect-file") {
        const char *usage = verb == "write-file" ? "write-file <name> \"<text>\"" : "expect-file <name> \"<text>\"";
        expect_words(words, 3, 3, usage);
        step.kind = verb == "write-file" ? step_kind::write_file : step_kind::expect_file;
        step.name = bare(words, 1, usage).text;
        step.text = quoted(words, 2, usage).text;
    } else if (verb == "expect-no-file") {
        expect_words(words, 2, 2, "expect-no-file <name>");
        step.kind = step_kind::expect_no_file;
        step.name = bare(words, 1, "expect-no-file <name>").text;
    } else if (verb == "age") {
        expect_words(words, 3, 3, "age <name> <seconds>");
        step.kind = step_kind::age;
        step.name = bare(words, 1, "age <name> <seconds>").text;
        step.count = static_cast<int>(parse_count(words[2], "the number of seconds"));
    } else if (verb == "quit") {
        expect_words(words, 1, 1, "quit");
        step.kind = step_kind::quit;
    } else {
        bad("unknown step \"" + verb +
            "\"; the steps are hold, rest, press, stroke, corners, type, command, screenshot, "
            "write-file, expect-file, expect-no-file, age and quit");
    }
    return step;
}

} // namespace

/* ---------- parsing a script ---------- */

bool parse_session_script(std::string_view source, const std::string &path, session_script &script,
                          std::string &error)
{
    script.path = path;
    script.steps.clear();
    int line_number = 0;
    size_t from = 0;
    while (from < source.size()) {
        size_t end = source.find('\n', from);
        if (end == std::string_view::npos)
            end = source.size();
        std::string_view line = source.substr(from, end - from);
        from = end + 1;
        line_number++;
        // A comment is skipped before it is read as words: its prose may
        // quote as it likes.
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        try {
            std::vector<word> words = split_line(line);
            if (words.empty())
                continue;
            script.steps.push_back(parse_step(words, line_number));
        } catch (const script_error &e) {
            error = path + ":" + std::to_string(line_number) + ": " + e.message;
            return false;
        }
    }
    return true;
}

bool load_session_script(const std::string &file, session_script &script, std::string &error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot read the script: " + strerror(errno);
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    return parse_session_script(all.str(), file, script, error);
}

/* ---------- running a script ---------- */

namespace {

// Thrown out of the frame loop where the session stops.
struct session_failure {
    int status;
    std::string message;
};
struct session_over {
    std::string ending;
};

struct session_run {
    const session_script *script = nullptr;
    std::string screenshot_folder;
    size_t next_step = 0;
    std::deque<uint32_t> words;              // expanded, not yet read
    std::deque<const session_step *> actions; // due at the end of the current frame
    int frames = 0;
    int quit_frame = -1;                     // the frame at whose end a quit request was made
    const session_watch *watch = nullptr;
    int reads = 0;                           // of the script's words in this frame
    int frames_without_input = 0;
    FILE *trace = nullptr;                   // the replay's, when one is written
    int observations = 0;                    // screenshots and checked files so far
    int sleeps_after_wait = 0;               // the double's sleeps when the last frame wait ended
};

session_run run;

[[noreturn]] void fail(const session_step &step, int status, const std::string &message)
{
    throw session_failure{status, run.script->path + ":" + std::to_string(step.line) + ": " + message};
}

bool is_action(const session_step &step)
{
    switch (step.kind) {
    case step_kind::screenshot:
    case step_kind::write_file:
    case step_kind::expect_file:
    case step_kind::expect_no_file:
    case step_kind::age:
    case step_kind::quit:
        return true;
    default:
        return false;
    }
}

/* ---------- strokes from the character table ---------- */

bool plain_corners(const char *corners, size_t length)
{
    if (length == 0)
        return false;
    for (size_t i = 0; i < length; i++)
        if (corners[i] < '1' || corners[i] > '4')
            return false;
    return true;
}

// The recognizer takes the first entry with a stroke's corners, so an entry
// that an earlier one shadows can never be written.
bool reachable(const char_entry &entry)
{
    for (int i = 0; i < editor_state.char_table_count; i++)
        if (strcmp(editor_state.char_table[i].corner_sequence, entry.corner_sequence) == 0)
            return &editor_state.char_table[i] == &entry;
    return false;
}

// The corners of the first entry that types output: with no suffix, or with
// the set's suffix, which is left off (the shift stroke supplies it).
std::string stroke_for(const std::string &output, char suffix)
{
    for (int i = 0; i < editor_state.char_table_count; i++) {
        const char_entry &entry = editor_state.char_table[i];
        size_t length = strlen(entry.corner_sequence);
        if (output != entry.output_text || !reachable(entry))
            continue;
        if (suffix == 0 && plain_corners(entry.corner_sequence, length))
            return entry.corner_sequence;
        if (suffix != 0 && length >= 2 && entry.corner_sequence[length - 1] == suffix &&
            plain_corners(entry.corner_sequence, length - 1))
            return std::string(entry.corner_sequence, length - 1);
    }
    return "";
}

std::string printable(char c)
{
    if (c == '\n')
        return "a newline";
    if (c == '\t')
        return "a tab";
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
        char hex[8];
        snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
        return hex;
    }
    return std::string("'") + c + "'";
}

// The strokes of an entry that types `text`: its own, or a shift stroke and
// the shifted one; none when the table has no such entry.
std::vector<std::string> strokes_for_entry(const std::string &text)
{
    std::string own = stroke_for(text, 0);
    if (!own.empty())
        return {own};
    for (auto [suffix, shift] : {std::pair{'5', "#punctuation"}, std::pair{'6', "#extended"}}) {
        std::string shifted = stroke_for(text, suffix);
        std::string shift_stroke = stroke_for(shift, 0);
        if (!shifted.empty() && !shift_stroke.empty())
            return {shift_stroke, shifted};
    }
    return {};
}

// The strokes that type c (a character of the grid's Latin-9): its entry's;
// for a capital with none, the extended stroke and its small letter's; for
// an accented letter with none, its letter's, then the accent command's.
std::vector<std::string> strokes_for_character(const session_step &step, char c)
{
    if (c == '\n') {
        std::string own = stroke_for("#linebreak", 0);
        if (own.empty())
            fail(step, SESSION_SCRIPT_ERROR, "type: the character table has no #linebreak stroke");
        return {own};
    }
    std::vector<std::string> strokes = strokes_for_entry(std::string(1, c));
    const std::string small = stroke_for(std::string(1, lower_case(c)), 0);
    const std::string extended = stroke_for("#extended", 0);
    if (strokes.empty() && lower_case(c) != c && !small.empty() && !extended.empty())
        strokes = {extended, small};
    const char *accent = accent_of(c) >= 0 ? command_of_accent(accent_of(c)) : nullptr;
    const char letter = with_accent(c, -1);
    if (strokes.empty() && accent && letter != '\0' && letter != c) {
        std::vector<std::string> mark = strokes_for_entry(accent);
        if (!mark.empty()) {
            strokes = strokes_for_character(step, letter);
            strokes.insert(strokes.end(), mark.begin(), mark.end());
        }
    }
    if (strokes.empty())
        fail(step, SESSION_SCRIPT_ERROR,
             "type: no stroke of the character table types " + printable(c) +
                 (editor_state.char_table_count == 0 ? " (the table is empty or missing)" : ""));
    return strokes;
}

// The text of a type step in the grid's Latin-9: UTF-8 turned into it, any
// other bytes taken as they are, as the character table's texts are.
std::string typed_characters(const session_step &step)
{
    std::string text = step.text;
    uint32_t outside = 0;
    const int32_t length = utf8_to_latin9(step.text.data(), static_cast<int32_t>(step.text.size()), &text[0], outside);
    if (length == -2) {
        char code[16];
        snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(outside));
        fail(step, SESSION_SCRIPT_ERROR, std::string("type: ") + code + " is not in the grid's Latin-9");
    }
    if (length < 0)
        return step.text;
    text.resize(static_cast<size_t>(length));
    return text;
}

/* ---------- expanding steps into button words ---------- */

void add_corners(const std::string &corners)
{
    for (char c : corners)
        run.words.push_back(CORNER_MASKS[c - '1']);
}

// A stroke ends on the read after IDLE_LIMIT resting ones.
void add_stroke(const std::string &corners)
{
    add_corners(corners);
    for (int i = 0; i <= IDLE_LIMIT; i++)
        run.words.push_back(0);
}

void expand(const session_step &step)
{
    switch (step.kind) {
    case step_kind::hold:
        run.words.insert(run.words.end(), static_cast<size_t>(step.count), step.word);
        break;
    case step_kind::press:
        for (int i = 0; i < step.count; i++) {
            run.words.push_back(step.word);
            run.words.push_back(0);
        }
        break;
    case step_kind::stroke:
        add_stroke(step.text);
        break;
    case step_kind::corners:
        add_corners(step.text);
        break;
    case step_kind::type:
        for (char c : typed_characters(step))
            for (const std::string &corners : strokes_for_character(step, c))
                add_stroke(corners);
        break;
    case step_kind::command: {
        std::vector<std::string> strokes = strokes_for_entry(step.text);
        if (strokes.empty())
            fail(step, SESSION_SCRIPT_ERROR, "command: the character table has no stroke for " + step.text);
        for (int i = 0; i < step.count; i++)
            for (const std::string &corners : strokes)
                add_stroke(corners);
        break;
    }
    default:
        run.actions.push_back(&step);
    }
}

// Expands steps until a button word is waiting or the script is used up.
void expand_to_next_word()
{
    while (run.words.empty() && run.next_step < run.script->steps.size())
        expand(run.script->steps[run.next_step++]);
}

/* ---------- actions at the end of a frame ---------- */

std::string screenshot_path(const std::string &name)
{
    if (name[0] == '/' || run.screenshot_folder.empty())
        return name;
    return run.screenshot_folder + "/" + name;
}

void take_screenshot(const session_step &step)
{
    SDL_Surface *screen = sdl_screen;
    if (!screen)
        fail(step, SESSION_SCRIPT_ERROR, "screenshot: no frame has been drawn yet (rest 1 first)");
    if (screen->format->BytesPerPixel != 2)
        fail(step, SESSION_SCRIPT_ERROR, "screenshot: the screen is not the 16-bit one");
    std::string path = screenshot_path(step.name);
    if (!write_surface_png(screen, path.c_str()))
        fail(step, SESSION_SCRIPT_ERROR, "screenshot: cannot write " + path);
}

std::string quote(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
            out += hex;
        } else
            out += c;
    }
    return out + "\"";
}

/* ---------- the replay for the card ---------- */

// The trace's lines (tools/card_session reads them):
//   w WAITS SLEEPS WORD    a button read, made after that many frame waits, and that
//                          many sleeps since the last one (the mode button's release wait)
//   f WAITS LENGTH NAME    write-file at the end of that frame wait (0: before
//                          start-up), its LENGTH bytes on the next line
//   a WAITS SECONDS NAME   age
//   q WAITS                quit
//   s WAITS / c WAITS NAME screenshot / a file checked (expect-file, expect-no-file)
//   e WAITS                the script ran out
std::string replay_path(const std::string &name)
{
    return run.watch->replay_folder + "/" + name;
}

void write_bytes(const std::string &path, const void *bytes, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char *>(bytes), static_cast<std::streamsize>(size));
}

std::string observation_path(const char *kind)
{
    char name[32];
    snprintf(name, sizeof name, "expected/%03d.%s", ++run.observations, kind);
    return replay_path(name);
}

// The screen's pixels, row after row without padding: the runner's dump.
void dump_screen()
{
    const SDL_Surface *screen = sdl_screen;
    std::string pixels;
    for (int y = 0; y < screen->h; y++)
        pixels.append(static_cast<const char *>(screen->pixels) + y * screen->pitch,
                      static_cast<size_t>(screen->w) * screen->format->BytesPerPixel);
    write_bytes(observation_path("screen"), pixels.data(), pixels.size());
}

void dump_file(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        write_bytes(observation_path("absent"), "", 0);
        return;
    }
    std::ostringstream all;
    all << in.rdbuf();
    write_bytes(observation_path("file"), all.str().data(), all.str().size());
}

// Every regular file of the working folder, as the run left it.
void dump_working_folder()
{
    mkdir(replay_path("expected/end").c_str(), 0755);
    DIR *folder = opendir(".");
    if (!folder)
        return;
    while (struct dirent *entry = readdir(folder)) {
        struct stat st;
        if (stat(entry->d_name, &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        std::ifstream in(entry->d_name, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        write_bytes(replay_path(std::string("expected/end/") + entry->d_name), all.str().data(), all.str().size());
    }
    closedir(folder);
}

void trace_step(const session_step &step)
{
    if (!run.trace)
        return;
    const int waits = platform_double.frame_waits;
    switch (step.kind) {
    case step_kind::screenshot:
        fprintf(run.trace, "s %d\n", waits);
        dump_screen();
        break;
    case step_kind::write_file:
        fprintf(run.trace, "f %d %zu %s\n", waits, step.text.size(), step.name.c_str());
        fwrite(step.text.data(), 1, step.text.size(), run.trace);
        fputc('\n', run.trace);
        break;
    case step_kind::expect_file:
    case step_kind::expect_no_file:
        fprintf(run.trace, "c %d %s\n", waits, step.name.c_str());
        dump_file(step.name);
        break;
    case step_kind::age:
        fprintf(run.trace, "a %d %d %s\n", waits, step.count, step.name.c_str());
        break;
    case step_kind::quit:
        fprintf(run.trace, "q %d\n", waits);
        break;
    default:
        break;
    }
}

void carry_out(const session_step &step)
{
    switch (step.kind) {
    case step_kind::screenshot:
        take_screenshot(step);
        break;
    case step_kind::write_file: {
        // Cut through its name first: fusefat (the FAT trials) does not cut a
        // file that a rename put in place through O_TRUNC, and hangs after.
        if (truncate(step.name.c_str(), 0) != 0) {
            // No file yet, or one the open below fails on too.
        }
        std::ofstream out(step.name, std::ios::binary | std::ios::trunc);
        out.write(step.text.data(), static_cast<std::streamsize>(step.text.size()));
        if (!out)
            fail(step, SESSION_SCRIPT_ERROR, "write-file: cannot write " + step.name);
        break;
    }
    case step_kind::expect_file: {
        std::ifstream in(step.name, std::ios::binary);
        if (!in)
            fail(step, SESSION_EXPECT_FAILED, "expect-file: there is no file " + step.name);
        std::ostringstream all;
        all << in.rdbuf();
        if (all.str() != step.text)
            fail(step, SESSION_EXPECT_FAILED,
                 "expect-file: " + step.name + " holds " + quote(all.str()) + ", not " + quote(step.text));
        break;
    }
    case step_kind::age: {
        // The list of documents shows the newest first: a session that
        // shows it gives its files their order, whatever second it runs in.
        struct utimbuf times;
        times.actime = times.modtime = time(nullptr) - step.count;
        if (utime(step.name.c_str(), &times) != 0)
            fail(step, SESSION_SCRIPT_ERROR, "age: there is no file " + step.name);
        break;
    }
    case step_kind::expect_no_file: {
        struct stat st;
        if (lstat(step.name.c_str(), &st) == 0)
            fail(step, SESSION_EXPECT_FAILED, "expect-no-file: " + step.name + " exists");
        break;
    }
    case step_kind::quit:
        platform_double.events.push_back(EVENT_QUIT);
        run.quit_frame = run.frames;
        break;
    default:
        break;
    }
    trace_step(step);
}

void carry_out_actions()
{
    while (!run.actions.empty()) {
        const session_step *step = run.actions.front();
        run.actions.pop_front();
        carry_out(*step);
    }
}

/* ---------- the platform double's hooks ---------- */

// Every read of the buttons takes the next word, the mode button's release
// wait included: a held mode button holds up the frames as on the console.
// Past the script's end the stick rests and no button is held.
bool next_script_word(uint32_t &word)
{
    expand_to_next_word();
    run.reads++;
    word = 0;
    if (!run.words.empty()) {
        word = run.words.front();
        run.words.pop_front();
    }
    if (run.trace)
        fprintf(run.trace, "w %d %d %x\n", platform_double.frame_waits,
                platform_double.sleeps - run.sleeps_after_wait, word);
    return true;
}

// The screen is drawn: the actions whose inputs have been read run now.
void end_of_frame()
{
    run.sleeps_after_wait = platform_double.sleeps;
    run.frames++;
    if (run.watch->after_frame)
        run.watch->after_frame();
    if (run.quit_frame >= 0 && run.frames > run.quit_frame)
        throw session_failure{SESSION_EXPECT_FAILED, run.script->path + ": the editor went on after a quit request"};
    run.frames_without_input = run.reads == 0 ? run.frames_without_input + 1 : 0;
    run.reads = 0;
    if (run.frames_without_input >= MAX_FRAMES_WITHOUT_INPUT)
        throw session_failure{SESSION_SCRIPT_ERROR, run.script->path + ": the editor read no input for " +
                                                        std::to_string(MAX_FRAMES_WITHOUT_INPUT) + " frames"};
    expand_to_next_word();
    carry_out_actions();
    if (run.words.empty() && run.next_step == run.script->steps.size() && run.quit_frame < 0)
        throw session_over{"the script ran out"};
}

std::string ending_of(int status)
{
    const std::vector<std::string> &calls = platform_double.calls;
    if (calls.size() >= 2 && calls[calls.size() - 2] == "launcher")
        return "the editor left for the launcher";
    if (status == 1)
        return "a quit request ended the editor";
    return "the editor ended with status " + std::to_string(status);
}

} // namespace

session_result run_session(const session_script &script, const std::string &screenshot_folder,
                           const session_watch &watch)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    reset_editor_state();
    editor_state.paint.redraw_all = watch.full_redraw;
    reset_platform_double();
    run = session_run{};
    run.script = &script;
    run.watch = &watch;
    run.screenshot_folder = screenshot_folder;
    platform_double.word_source = next_script_word;
    platform_double.on_frame_wait = end_of_frame;
    // On a desktop the quit pair ends the editor: there is no launcher to start.
    platform_double.launcher_present = false;
    if (!watch.replay_folder.empty()) {
        mkdir(watch.replay_folder.c_str(), 0755);
        mkdir(replay_path("expected").c_str(), 0755);
        run.trace = fopen(replay_path("trace").c_str(), "w");
    }

    session_result result;
    try {
        // Steps before the first input prepare the folder before start-up.
        while (run.next_step < script.steps.size() && is_action(script.steps[run.next_step]))
            run.actions.push_back(&script.steps[run.next_step++]);
        carry_out_actions();
        frame_loop();
    } catch (const platform_exit_request &exit) {
        result.status = exit.status;
        result.ending = ending_of(exit.status);
    } catch (const session_over &over) {
        result.ending = over.ending;
        if (run.trace)
            fprintf(run.trace, "e %d\n", platform_double.frame_waits);
    } catch (const session_failure &failure) {
        result.status = failure.status;
        result.ending = "the script stopped";
        result.error = failure.message;
    }
    result.frames = run.frames;
    if (run.trace) {
        dump_working_folder();
        fclose(run.trace);
        run.trace = nullptr;
    }
    // Through the platform, which forgets the screen too: a later session's
    // "screenshot" before its first frame must find none, not this one's freed.
    platform_close_display();
    platform_double.word_source = nullptr;
    platform_double.on_frame_wait = nullptr;
    return result;
}
