// crash_driver: one file operation of the editor, done through its own
// routines on a folder of its own, for crash_explorer to record and to check.
//
//   crash_driver prepare OPERATION ROOT [--shorter]   lays out the folder before it
//   crash_driver run OPERATION ROOT [--shorter]       opens the document, edits it, does it
//   crash_driver open OPERATION ROOT RESULT           opens the document as a restart would
//   crash_driver quit OPERATION ROOT RESULT           opens it, leaves by the quit pair, opens it again
//   crash_driver save OPERATION ROOT RESULT           opens it, presses save, reads the file
//
// ROOT holds doc/, the document's folder, and state/ and home/, which stand
// for $XDG_STATE_HOME and $HOME, so that a recovery copy kept away from the
// document's folder is still inside what the explorer models. On the
// console the fallback folder is beside the program's folder: the explorer
// runs a copy of this program from doc/, so that it is ROOT/quillet-recovery.
// `open`, `quit` and `save` write to RESULT one line of what the editor says
// at the end ("unsaved=1 locked=0 notice=Recovered"), then the text the
// grid holds, as a save would write it (`save`: the file holds).
//
// While it runs under the call log, the driver writes down among the calls
// what the editor told its user: each text typed ("held"), and a text the
// notice said was saved ("saved") or that a recovery copy now holds
// ("backed-up"). A later crash state must not show an older one.
//
// The "planted" operations lose text on purpose, to show the explorer finds
// what they lose.
#include "app/editor.h"
#include "document/document_files.h"
#include "platform_double.h"

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// No folder the driver opens holds a live editor: a claim on the document
// still empty is one a cut left, and waiting for its writer to fill it in
// would only slow every start the explorer makes on it.
extern "C" int usleep(useconds_t)
{
    return 0;
}

namespace {

const char *const DOCUMENT = "notes.txt";

// Two texts unlike each other at every line, so that any mix of the two, or
// either cut short, is told apart from both. Lines stay within a row. The
// new text, typed, ends each line in an accent (Latin-9's é): the file of
// ASCII it goes over becomes UTF-8, and is written with two bytes for it.
std::string make_text(char first, int lines, const char *accent)
{
    std::string text;
    for (int i = 0; i < lines; i++) {
        text.append(static_cast<size_t>(5 + i * 7 % 31), static_cast<char>(first + i % 26));
        text += accent;
        text += '\n';
    }
    return text;
}

struct texts {
    std::string old_text, new_text;
};

// The new text is longer than the old one, as after typing, unless
// `shorter`: then a rewrite in place must also cut off the old tail.
texts texts_for(bool shorter)
{
    texts t;
    t.old_text = make_text('a', shorter ? 150 : 70, "");
    t.new_text = make_text('A', shorter ? 70 : 150, "\xE9");
    return t;
}

std::string read_whole(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool write_whole(const std::string &path, const std::string &bytes)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && written;
}

/* ---------- the editor ---------- */

// Where the editor runs: its fallback folder differs.
enum place_t {
    DESKTOP,          // $XDG_STATE_HOME/quillet
    CONSOLE,          // quillet-recovery beside the program's folder
    NO_STATE_FOLDER   // no $XDG_STATE_HOME and a home without ~/.local: made on the way
};

place_t place = DESKTOP;

// The editor's folders for this root, as the process's environment says.
void use_root(const std::string &root)
{
    if (place == NO_STATE_FOLDER)
        unsetenv("XDG_STATE_HOME");
    else
        setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
    setenv("HOME", (root + "/home").c_str(), 1);
    if (chdir((root + "/doc").c_str()) != 0) {
        fprintf(stderr, "crash_driver: cannot work in %s/doc: %s\n", root.c_str(), strerror(errno));
        exit(2);
    }
    platform_double.launcher_folder = root + "/doc";
}

// The document opened as following a link to it would.
void open_document_named()
{
    reset_editor_state();
    reset_platform_double();
    // /dev/null stands for the button device: the editor then knows it is
    // on the console. The record owns it, and the next reset closes it.
    if (place == CONSOLE)
        editor_state.gpio_fd = open("/dev/null", O_RDONLY);
    snprintf(editor_state.doc_name, NAME_SIZE, "%s", DOCUMENT);
    snprintf(editor_state.prev_doc_name, NAME_SIZE, "%s", DOCUMENT);
    load_document();
}

/* ---------- what the editor told its user ---------- */

void report(const char *kind)
{
    typedef void (*report_call)(const char *, const char *, size_t);
    static report_call call = reinterpret_cast<report_call>(dlsym(RTLD_DEFAULT, "quillet_call_log_report"));
    if (!call)
        return;   // not under the call log: nobody asks
    int32_t size = gather_content();
    call(kind, editor_state.scratch, size < 0 ? 0 : static_cast<size_t>(size));
}

// "Saved" on the notice line, or no "Not backed up" with edits kept in a
// recovery copy: the text is on storage, the editor says.
void report_what_the_editor_says()
{
    if (editor_state.notice.frames > 0 && strcmp(editor_state.notice.text, "Saved") == 0) {
        report("saved");
        clear_notice();
    } else if (editor_state.save.unsaved && !editor_state.recovery.pending && !editor_state.recovery.failed) {
        report("backed-up");
    }
}

// The grid's text replaced by `text`, line by line, through the editing
// routines, so the edits are noted as typing notes them.
void type_text(const std::string &text)
{
    memset(editor_state.text_grid, 0, GRID_SIZE);
    editor_state.cursor = 0;
    size_t from = 0;
    while (from < text.size()) {
        size_t to = text.find('\n', from);
        std::string line = text.substr(from, to - from);
        if (!insert_text(editor_state.cursor, line.c_str())) {
            fprintf(stderr, "crash_driver: the grid refused the text\n");
            exit(2);
        }
        editor_state.cursor += static_cast<int32_t>(line.size());
        if (to != std::string::npos)
            insert_line_break();
        from = to == std::string::npos ? text.size() : to + 1;
    }
    note_edit();
    report("held");
}

/* ---------- planted faults ---------- */

// Over the old text, with nothing flushed: a cut may leave it empty or torn.
void planted_torn()
{
    int32_t size = gather_content();
    int fd = open(DOCUMENT, O_WRONLY | O_TRUNC);
    if (fd < 0 || write(fd, editor_state.scratch, static_cast<size_t>(size)) != size)
        exit(2);
    close(fd);
}

// A temporary renamed over the file before its bytes are flushed: the rename
// may reach storage before the bytes do.
void planted_unflushed_rename()
{
    int32_t size = gather_content();
    int fd = open(".notes.txt.planted", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, editor_state.scratch, static_cast<size_t>(size)) != size)
        exit(2);
    close(fd);
    if (rename(".notes.txt.planted", DOCUMENT) != 0)
        exit(2);
    int folder = open(".", O_RDONLY | O_DIRECTORY);
    fsync(folder);
    close(folder);
}

// A safe replacement, but the recovery copy is removed before the folder is
// flushed: the removal may reach storage while the rename does not.
void planted_early_unlink()
{
    int32_t size = gather_content();
    int fd = open(".notes.txt.planted", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, editor_state.scratch, static_cast<size_t>(size)) != size || fsync(fd) != 0)
        exit(2);
    close(fd);
    if (rename(".notes.txt.planted", DOCUMENT) != 0)
        exit(2);
    remove_recovery_file();
    int folder = open(".", O_RDONLY | O_DIRECTORY);
    fsync(folder);
    close(folder);
}

// A recovery copy made, then removed before the save that replaces it has
// renamed its file in: a cut in between has neither.
void planted_copy_removed_early()
{
    write_recovery_file();
    report_what_the_editor_says();
    remove_recovery_file();
    try_save_document();
}

// A start that takes a recovery write's leftover temporary, written whole,
// by copying its bytes over the recovery copy, with no flush, and removing
// it: a second cut during that start may leave neither.
void planted_unflushed_take(const char *path, uint64_t hash, void *)
{
    const std::string bytes = read_whole(path);
    if (content_hash(bytes.data(), static_cast<int32_t>(bytes.size())) != hash)
        return;
    int fd = open(".notes.txt.recovery", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        exit(2);
    close(fd);
    unlink(path);
}

void planted_start_takes_leftovers()
{
    for_each_leftover(".", ".notes.txt.recovery", planted_unflushed_take, NULL, false);
}

// The quit pair removing the recovery copy whatever the file holds.
void planted_quit_removes_copy()
{
    unlink(".notes.txt.recovery");
}

// A document opened from its recovery copy taken for the file's own text:
// a save press then has nothing to write.
void planted_recovered_as_saved()
{
    editor_state.save.unsaved = 0;
}

void save()
{
    try_save_document();
}

void recovery_then_save()
{
    write_recovery_file();
    report_what_the_editor_says();
    try_save_document();
}

/* ---------- the operations ---------- */

struct operation {
    const char *name;
    const char *what;
    bool second_link;      // the document has a second hard link, so a save rewrites it in place
    bool recovery_left;    // the folder holds a recovery copy of the new text already
    bool refuse_new_files; // the document's folder takes no new file and loses none
    place_t where;
    void (*act)();
    // Planted faults of the run: a folder under the root whose flushes are
    // forgotten ("." the root), the fsync whose failure goes unseen (from 1).
    const char *unflushed;
    int fsync_hidden;
    // Planted faults of what comes after: the start before the document
    // opens, the document just opened, the quit pair (null: the editor's).
    void (*start)();
    void (*opened)();
    void (*quit)();
};

const operation OPERATIONS[] = {
    {"save", "a save", false, false, false, DESKTOP, save, NULL, 0, NULL, NULL, NULL},
    {"recovery-save", "a recovery write, then a save", false, false, false, DESKTOP, recovery_then_save, NULL, 0,
     NULL, NULL, NULL},
    {"recovered-save", "a save of a document opened from its recovery copy", false, true, false, DESKTOP, save,
     NULL, 0, NULL, NULL, NULL},
    {"recovery", "a recovery write", false, false, false, DESKTOP, write_recovery_file, NULL, 0, NULL, NULL, NULL},
    {"rewrite", "a save in place (a second hard link)", true, false, false, DESKTOP, save, NULL, 0, NULL, NULL,
     NULL},
    {"rewrite-refused", "a save in place (a folder that takes no new file)", false, false, true, DESKTOP, save, NULL,
     0, NULL, NULL, NULL},
    {"rewrite-refused-console", "the same on the console, its copy in quillet-recovery beside the program's folder",
     false, false, true, CONSOLE, save, NULL, 0, NULL, NULL, NULL},
    {"rewrite-refused-no-state", "the same with no $XDG_STATE_HOME and no ~/.local yet", false, false, true,
     NO_STATE_FOLDER, save, NULL, 0, NULL, NULL, NULL},
    {"planted-torn", "planted: the file rewritten with no flush", false, false, false, DESKTOP, planted_torn, NULL, 0,
     NULL, NULL, NULL},
    {"planted-unflushed-rename", "planted: a temporary renamed before it is flushed", false, false, false, DESKTOP,
     planted_unflushed_rename, NULL, 0, NULL, NULL, NULL},
    {"planted-early-unlink", "planted: the recovery copy removed before the rename is flushed", false, true, false,
     DESKTOP, planted_early_unlink, NULL, 0, NULL, NULL, NULL},
    {"planted-save-unflushed", "planted: a save that never flushes its folder", false, false, false, DESKTOP, save,
     "doc", 0, NULL, NULL, NULL},
    {"planted-recovery-unflushed", "planted: a recovery write that never flushes its folder", false, false, false,
     DESKTOP, write_recovery_file, "doc", 0, NULL, NULL, NULL},
    {"planted-copy-removed-early", "planted: the recovery copy removed before the save's rename", false, false,
     false, DESKTOP, planted_copy_removed_early, NULL, 0, NULL, NULL, NULL},
    {"planted-fsync-unseen", "planted: a save's failed fsync taken for done", false, false, false, DESKTOP, save,
     NULL, 1, NULL, NULL, NULL},
    {"planted-console-unflushed", "planted: quillet-recovery made on the console and never flushed into its folder",
     false, false, true, CONSOLE, save, ".", 0, NULL, NULL, NULL},
    {"planted-state-unflushed", "planted: the state folder made and never flushed into its folder", false, false,
     true, NO_STATE_FOLDER, save, "home/.local", 0, NULL, NULL, NULL},
    {"planted-start-unflushed", "planted: a start that copies a leftover over the recovery copy, unflushed", false,
     false, false, DESKTOP, write_recovery_file, NULL, 0, planted_start_takes_leftovers, NULL, NULL},
    {"planted-quit-removes-copy", "planted: the quit pair removes the recovery copy whatever the file holds", true,
     false, false, DESKTOP, save, NULL, 0, NULL, NULL, planted_quit_removes_copy},
    {"planted-recovered-as-saved", "planted: a recovered text opened as the file's own, so a save writes nothing",
     false, false, false, DESKTOP, write_recovery_file, NULL, 0, NULL, planted_recovered_as_saved, NULL},
};

const operation *find_operation(const char *name)
{
    for (const operation &op : OPERATIONS)
        if (strcmp(op.name, name) == 0)
            return &op;
    return nullptr;
}

int usage()
{
    fprintf(stderr, "usage: crash_driver prepare|run OPERATION ROOT [--shorter]\n"
                    "       crash_driver open|quit|save OPERATION ROOT RESULT\n"
                    "       crash_driver list\n");
    return 2;
}

int prepare(const operation &op, const std::string &root, const texts &t)
{
    for (const char *folder : {"", "/doc", "/state", "/home"}) {
        if (op.where == NO_STATE_FOLDER && strcmp(folder, "/state") == 0)
            continue;
        if (mkdir((root + folder).c_str(), 0755) != 0 && errno != EEXIST)
            return 2;
    }
    const std::string document = root + "/doc/" + DOCUMENT;
    if (!write_whole(document, t.old_text))
        return 2;
    if (op.second_link && link(document.c_str(), (root + "/doc/copy.txt").c_str()) != 0)
        return 2;
    if (op.recovery_left) {
        use_root(root);
        open_document_named();
        type_text(t.new_text);
        write_recovery_file();
    }
    return 0;
}

int run(const operation &op, const std::string &root, const texts &t)
{
    if (op.refuse_new_files)
        setenv("QUILLET_CALL_REFUSE", (root + "/doc").c_str(), 1);
    if (op.unflushed)
        setenv("QUILLET_CALL_UNFLUSHED", (root + "/" + op.unflushed).c_str(), 1);
    if (op.fsync_hidden)
        setenv("QUILLET_CALL_FSYNC_HIDDEN", std::to_string(op.fsync_hidden).c_str(), 1);
    use_root(root);
    open_document_named();
    if (op.recovery_left)
        report_what_the_editor_says();
    type_text(t.new_text);
    op.act();
    report_what_the_editor_says();
    return 0;
}

// The document as a start finds it, with the operation's planted start.
void start_on(const operation &op, const std::string &root)
{
    use_root(root);
    if (op.start)
        op.start();
    open_document_named();
    if (op.opened)
        op.opened();
}

// What the editor says, as the first line of a result.
std::string says()
{
    return "unsaved=" + std::to_string(editor_state.save.unsaved) + " locked=" + std::to_string(editor_state.save.locked) +
           " notice=" + (editor_state.notice.frames > 0 ? editor_state.notice.text : "") + "\n";
}

bool write_result(const std::string &result)
{
    int32_t size = gather_content();
    return write_whole(result, says() + std::string(editor_state.scratch, static_cast<size_t>(size < 0 ? 0 : size)));
}

int open_for_check(const operation &op, const std::string &root, const std::string &result)
{
    start_on(op, root);
    return write_result(result) ? 0 : 2;
}

// What the user may do next, and what the editor shows at its next start.
int quit_and_reopen(const operation &op, const std::string &root, const std::string &result)
{
    start_on(op, root);
    if (op.quit)
        op.quit();
    else
        leave_to_launcher();
    start_on(op, root);
    return write_result(result) ? 0 : 2;
}

// A press of save; a second one when the editor says the file changed on
// disk, as the user then means to write over it. The text is the file's own
// after it, whatever the editor shows.
int save_and_look(const operation &op, const std::string &root, const std::string &result)
{
    start_on(op, root);
    save_document();
    if (editor_state.save.conflict)
        save_document();
    return write_whole(result, says() + read_whole(DOCUMENT)) ? 0 : 2;
}

} // namespace

int main(int argc, char **argv)
{
    // The quit pair hands the display back and takes it again.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (argc == 2 && strcmp(argv[1], "list") == 0) {
        for (const operation &op : OPERATIONS)
            printf("%-28s %s\n", op.name, op.what);
        return 0;
    }
    if (argc < 4 || argc > 5)
        return usage();
    const operation *op = find_operation(argv[2]);
    if (!op) {
        fprintf(stderr, "crash_driver: no operation %s (crash_driver list)\n", argv[2]);
        return 2;
    }
    place = op->where;
    if (argc == 5 && strcmp(argv[1], "open") == 0)
        return open_for_check(*op, argv[3], argv[4]);
    if (argc == 5 && strcmp(argv[1], "quit") == 0)
        return quit_and_reopen(*op, argv[3], argv[4]);
    if (argc == 5 && strcmp(argv[1], "save") == 0)
        return save_and_look(*op, argv[3], argv[4]);
    bool shorter = argc == 5 && strcmp(argv[4], "--shorter") == 0;
    if (argc == 5 && !shorter)
        return usage();
    const texts t = texts_for(shorter);
    if (strcmp(argv[1], "prepare") == 0)
        return prepare(*op, argv[3], t);
    if (strcmp(argv[1], "run") == 0)
        return run(*op, argv[3], t);
    return usage();
}
