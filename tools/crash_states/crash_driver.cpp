// crash_driver: one file operation of the editor, done through its own
// routines on a folder of its own, for crash_explorer to record and to check.
//
//   crash_driver prepare OPERATION ROOT [--shorter]   lays out the folder before it
//   crash_driver run OPERATION ROOT [--shorter]       opens the document, edits it, does it
//   crash_driver open ROOT RESULT                     opens the document as a restart would
//
// ROOT holds doc/, the document's folder, and state/ and home/, which stand
// for $XDG_STATE_HOME and $HOME, so that a recovery copy kept away from the
// document's folder is still inside what the explorer models. `open` writes
// to RESULT one line of what the editor says ("unsaved=1 locked=0
// notice=Recovered"), then the text the grid holds, as a save would write it.
//
// The "planted" operations are writers that lose text on purpose, to show
// the explorer finds what they lose.
#include "app/editor.h"
#include "document/document_files.h"
#include "platform_double.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const DOCUMENT = "notes.txt";

// Two texts unlike each other at every line, so that any mix of the two, or
// either cut short, is told apart from both. Lines stay within a row.
std::string make_text(char first, int lines)
{
    std::string text;
    for (int i = 0; i < lines; i++) {
        text.append(static_cast<size_t>(5 + i * 7 % 31), static_cast<char>(first + i % 26));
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
    t.old_text = make_text('a', shorter ? 150 : 70);
    t.new_text = make_text('A', shorter ? 70 : 150);
    return t;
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

// The editor's folders for this root, as the process's environment says.
void use_root(const std::string &root)
{
    setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
    setenv("HOME", (root + "/home").c_str(), 1);
    if (chdir((root + "/doc").c_str()) != 0) {
        fprintf(stderr, "crash_driver: cannot work in %s/doc: %s\n", root.c_str(), strerror(errno));
        exit(2);
    }
}

// The document opened as following a link to it would.
void open_document_named()
{
    reset_editor_state();
    reset_platform_double();
    snprintf(editor_state.doc_name, NAME_SIZE, "%s", DOCUMENT);
    snprintf(editor_state.prev_doc_name, NAME_SIZE, "%s", DOCUMENT);
    load_document();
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

void save()
{
    try_save_document();
}

void recovery_then_save()
{
    write_recovery_file();
    try_save_document();
}

/* ---------- the operations ---------- */

struct operation {
    const char *name;
    const char *what;
    bool second_link;      // the document has a second hard link, so a save rewrites it in place
    bool recovery_left;    // the folder holds a recovery copy of the new text already
    bool refuse_new_files; // the document's folder takes no new file and loses none
    void (*act)();
};

const operation OPERATIONS[] = {
    {"save", "a save", false, false, false, save},
    {"recovery-save", "a recovery write, then a save", false, false, false, recovery_then_save},
    {"recovered-save", "a save of a document opened from its recovery copy", false, true, false, save},
    {"recovery", "a recovery write", false, false, false, write_recovery_file},
    {"rewrite", "a save in place (a second hard link)", true, false, false, save},
    {"rewrite-refused", "a save in place (a folder that takes no new file)", false, false, true, save},
    {"planted-torn", "planted: the file rewritten with no flush", false, false, false, planted_torn},
    {"planted-unflushed-rename", "planted: a temporary renamed before it is flushed", false, false, false,
     planted_unflushed_rename},
    {"planted-early-unlink", "planted: the recovery copy removed before the rename is flushed", false, true,
     false, planted_early_unlink},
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
                    "       crash_driver open ROOT RESULT\n"
                    "       crash_driver list\n");
    return 2;
}

int prepare(const operation &op, const std::string &root, const texts &t)
{
    for (const char *folder : {"", "/doc", "/state", "/home"})
        if (mkdir((root + folder).c_str(), 0755) != 0 && errno != EEXIST)
            return 2;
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
    use_root(root);
    open_document_named();
    type_text(t.new_text);
    op.act();
    return 0;
}

int open_for_check(const std::string &root, const std::string &result)
{
    use_root(root);
    open_document_named();
    int32_t size = gather_content();
    std::string out = "unsaved=" + std::to_string(editor_state.save.unsaved) +
                      " locked=" + std::to_string(editor_state.save.locked) + " notice=" +
                      (editor_state.notice_frames > 0 ? editor_state.notice : "") + "\n";
    out.append(editor_state.scratch, static_cast<size_t>(size));
    return write_whole(result, out) ? 0 : 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && strcmp(argv[1], "list") == 0) {
        for (const operation &op : OPERATIONS)
            printf("%-24s %s\n", op.name, op.what);
        return 0;
    }
    if (argc == 4 && strcmp(argv[1], "open") == 0)
        return open_for_check(argv[2], argv[3]);
    if (argc < 4 || argc > 5)
        return usage();
    const operation *op = find_operation(argv[2]);
    if (!op) {
        fprintf(stderr, "crash_driver: no operation %s (crash_driver list)\n", argv[2]);
        return 2;
    }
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
