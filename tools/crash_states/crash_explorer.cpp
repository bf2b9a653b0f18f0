// crash_explorer: every state a power cut may leave while the editor saves,
// and what the editor shows when it starts again on each.
//
//   crash_explorer [--block BYTES] [--list] [--keep] [--driver PATH] [--log-library PATH] OPERATION [--shorter]
//
// After the manner of ALICE (Pillai et al., "All File Systems Are Not Created
// Equal", OSDI 2014): crash_driver lays out a folder, then does OPERATION in
// it with libcall_log.so preloaded, which writes down every file-system call.
// From the folder as it was and those calls, the explorer builds each state
// that storage may hold after a cut following any prefix of the calls, puts
// it back in the very same folder (a recovery copy's place may be named after
// the folder's path), and runs `crash_driver open` on it. Each must show the
// text the folder showed before the operation or the one it shows after,
// whether from the document or from its recovery copy. A state that several
// cuts may leave is opened once. It prints "N crash states checked, M bad"
// and what each bad state holds (--list: every state), and exits 1 when any
// is bad, 2 when it could not explore. --keep leaves the log and the last
// state in the temporary folder it names.
//
// What storage may hold, as POSIX promises it and no more:
// - A file's bytes, size changes (write, ftruncate, posix_fallocate, open with
//   O_TRUNC) are on storage once an fsync or fdatasync of that file returns,
//   or after sync(). Before that any of them may be missing. Each write is
//   cut into pieces at BYTES boundaries of the file (512 by default, a
//   sector); a cut keeps a prefix of the file's pieces since its last fsync,
//   or all of them but one, or one alone, and where a piece would make the
//   file longer, also the longer size with zeros where that piece's bytes
//   would be. Any other subset holds nothing these do not show.
// - A name made, removed or moved in a folder (open with O_CREAT, rename,
//   link, unlink, mkdir, rmdir, symlink) is on storage once an fsync of that
//   folder returns (of both folders, for a move between two), or after
//   sync(). fsync of a file says nothing of its name. Each such call is
//   whole or not there at all (a rename is done or not done), and those not
//   yet on storage may each be there or not, in any subset, applied in the
//   order they were made; past 10 of them only prefixes, and all but one.
// - A file's data and its names are independent: a rename may be on storage
//   before the bytes of the file it moved.
// - Every state of every cut is built where the product of these choices is
//   at most 4096; past that, one file's choices at a time, the others' at
//   none or all.
// The editor's sync program is not run under the test platform, so nothing
// is made durable by it here: that can only add states, never hide one.
//
// The model keeps folders by name: moving a folder that holds unflushed
// changes would need more. The explorer refuses a log it cannot replay (a
// call it does not know, a folder's contents it cannot explain) rather than
// guess.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The temporary folder of this exploration, and whether it outlives it.
std::string work_folder;
bool keep_work = false;

[[noreturn]] void fail(const std::string &why)
{
    fprintf(stderr, "crash_explorer: %s\n", why.c_str());
    std::error_code ignored;
    if (keep_work)
        fprintf(stderr, "kept: %s\n", work_folder.c_str());
    else if (!work_folder.empty())
        fs::remove_all(work_folder, ignored);
    exit(2);
}

/* ---------- the model ---------- */

// A change to a file's bytes since its last flush.
struct piece {
    enum kind_t { WRITE, RESIZE, RESERVE } kind;
    long long offset;      // WRITE: where; RESIZE: the new length; RESERVE: where the space begins
    std::string bytes;     // WRITE: what
    long long length;      // RESERVE: how much
};

void apply_piece(std::string &data, const piece &p)
{
    switch (p.kind) {
    case piece::WRITE:
        if (static_cast<long long>(data.size()) < p.offset + static_cast<long long>(p.bytes.size()))
            data.resize(static_cast<size_t>(p.offset) + p.bytes.size(), '\0');
        data.replace(static_cast<size_t>(p.offset), p.bytes.size(), p.bytes);
        break;
    case piece::RESIZE:
        data.resize(static_cast<size_t>(p.offset), '\0');
        break;
    case piece::RESERVE:
        if (static_cast<long long>(data.size()) < p.offset + p.length)
            data.resize(static_cast<size_t>(p.offset + p.length), '\0');
        break;
    }
}

struct inode {
    enum kind_t { FILE, FOLDER, LINK } kind = FILE;
    std::string target;            // LINK
    std::string durable;           // FILE: the bytes storage holds for certain
    std::vector<piece> pending;    // FILE: changes since, in order
    std::string current() const
    {
        std::string data = durable;
        for (const piece &p : pending)
            apply_piece(data, p);
        return data;
    }
};

// Paths relative to the explored root; "" is the root itself.
using names = std::map<std::string, int>;

// A change of names: each path set to an inode, or removed (-1), at once.
struct name_change {
    int record;                              // the call it came from
    std::string call;
    std::vector<std::pair<std::string, int>> sets;
    std::set<std::string> unflushed;         // folders whose fsync it still waits for
};

void apply_change(names &tree, const name_change &change)
{
    for (const auto &[path, id] : change.sets) {
        if (id < 0)
            tree.erase(path);
        else
            tree[path] = id;
    }
}

struct model {
    std::vector<inode> inodes;
    names durable_names;
    std::vector<name_change> pending_names;
    names current_names() const
    {
        names tree = durable_names;
        for (const name_change &c : pending_names)
            apply_change(tree, c);
        return tree;
    }
};

std::string folder_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

/* ---------- the folder on disk ---------- */

// The copy of the driver that runs from the document's folder, as the
// editor's program does on the console: no part of any state.
const char *const DRIVER_COPY = "doc/crash_driver";

struct on_disk {
    model m;
    std::map<std::pair<dev_t, ino_t>, int> by_inode;
};

// The tree under root as it stands: its files, folders and links, hard links
// sharing one inode.
on_disk read_tree(const std::string &root)
{
    on_disk d;
    std::vector<std::string> todo{""};
    while (!todo.empty()) {
        std::string rel = todo.back();
        todo.pop_back();
        std::string abs = rel.empty() ? root : root + "/" + rel;
        struct stat st;
        if (lstat(abs.c_str(), &st) != 0)
            fail("cannot read " + abs);
        auto key = std::make_pair(st.st_dev, st.st_ino);
        auto known = d.by_inode.find(key);
        int id;
        if (known != d.by_inode.end()) {
            id = known->second;
        } else {
            inode node;
            if (S_ISDIR(st.st_mode)) {
                node.kind = inode::FOLDER;
            } else if (S_ISLNK(st.st_mode)) {
                node.kind = inode::LINK;
                char target[PATH_MAX];
                ssize_t n = readlink(abs.c_str(), target, sizeof target);
                node.target.assign(target, n > 0 ? static_cast<size_t>(n) : 0);
            } else if (S_ISREG(st.st_mode)) {
                std::ifstream in(abs, std::ios::binary);
                std::ostringstream all;
                all << in.rdbuf();
                node.durable = all.str();
            } else {
                fail("not a file, folder or link: " + abs);
            }
            id = static_cast<int>(d.m.inodes.size());
            d.m.inodes.push_back(node);
            d.by_inode[key] = id;
        }
        d.m.durable_names[rel] = id;
        if (S_ISDIR(st.st_mode) && (known == d.by_inode.end() || rel.empty())) {
            DIR *folder = opendir(abs.c_str());
            if (!folder)
                fail("cannot list " + abs);
            while (dirent *entry = readdir(folder)) {
                std::string name = entry->d_name;
                std::string path = rel.empty() ? name : rel + "/" + name;
                if (name != "." && name != ".." && path != DRIVER_COPY)
                    todo.push_back(path);
            }
            closedir(folder);
        }
    }
    return d;
}

// An editor's claim on a document (".name.editor", or one moved aside with
// its taker's process id in the name), whose holder is gone in every state:
// an editor opening it sees only whether it holds anything.
bool claim_name(const std::string &path)
{
    return path.find(".editor", path.rfind('/') + 1) != std::string::npos;
}

// A state as one string: every path, what it is, its bytes, and which paths
// share an inode. Equal strings are the same state; `as_seen` makes equal
// those an editor cannot tell apart (claims of editors gone).
std::string describe_tree(const std::vector<inode> &inodes, const names &tree,
                          const std::map<int, std::string> &contents, bool as_seen = false)
{
    std::string out;
    std::map<int, std::string> first_path;
    for (const auto &[path, id] : tree) {
        if (path.empty())
            continue;
        const bool claim = as_seen && claim_name(path);
        if (claim) {
            for (char c : path)
                out += c >= '0' && c <= '9' ? '#' : c;
            out += '\0';
            out += contents.count(id) && contents.at(id).empty() ? "claim, empty" : "claim";
            out += '\0';
            continue;
        }
        out += path;
        out += '\0';
        const inode &node = inodes[static_cast<size_t>(id)];
        auto seen = first_path.find(id);
        if (seen != first_path.end() && node.kind != inode::FOLDER) {
            out += "=" + seen->second;
        } else {
            first_path[id] = path;
            if (node.kind == inode::FOLDER)
                out += "d";
            else if (node.kind == inode::LINK)
                out += "l" + node.target;
            else
                out += "f" + std::to_string(contents.at(id).size()) + ":" + contents.at(id);
        }
        out += '\0';
    }
    return out;
}

// Everything under folder but `keep` and the folders it is in.
void clear_but(const std::string &folder, const std::string &keep)
{
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(folder, error)) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
        const std::string path = entry.path().string();
        if (keep.compare(0, path.size() + 1, path + "/") == 0)
            clear_but(path, keep);
        else if (path != keep)
            fs::remove_all(entry.path(), error);
    }
}

void clear_folder(const std::string &root)
{
    clear_but(root, root + "/" + DRIVER_COPY);
}

// The state written out under root, which is emptied first.
void materialise(const std::string &root, const std::vector<inode> &inodes, const names &tree,
                 const std::map<int, std::string> &contents)
{
    clear_folder(root);
    std::map<int, std::string> made;
    // A map's order puts a folder before what it holds.
    for (const auto &[path, id] : tree) {
        if (path.empty())
            continue;
        std::string abs = root + "/" + path;
        const inode &node = inodes[static_cast<size_t>(id)];
        auto again = made.find(id);
        bool ok;
        if (node.kind == inode::FOLDER) {
            // The driver's folder is kept; every other one was removed.
            ok = mkdir(abs.c_str(), 0755) == 0 || (errno == EEXIST && path + "/" == std::string(DRIVER_COPY).substr(0, path.size() + 1));
        } else if (node.kind == inode::LINK) {
            ok = symlink(node.target.c_str(), abs.c_str()) == 0;
        } else if (again != made.end()) {
            ok = link(again->second.c_str(), abs.c_str()) == 0;
        } else {
            std::ofstream out(abs, std::ios::binary | std::ios::trunc);
            const std::string &bytes = contents.at(id);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            ok = static_cast<bool>(out);
            made[id] = abs;
        }
        if (!ok)
            fail("cannot make " + abs + ": " + strerror(errno));
    }
}

/* ---------- running the driver ---------- */

struct options {
    std::string driver, log_library;
    long long block = 512;
    bool keep = false;
    bool list = false;
    bool fsync_fails = false;
    std::vector<std::string> operation;  // the driver's OPERATION [--shorter]
};

// Runs the driver with these arguments, its output thrown away unless it
// fails; extra environment given as NAME=VALUE. Its exit status.
int run_driver(const options &o, const std::vector<std::string> &args, const std::vector<std::string> &env,
               const std::string &output)
{
    pid_t child = fork();
    if (child < 0)
        fail("cannot fork");
    if (child == 0) {
        int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        for (const std::string &e : env)
            putenv(strdup(e.c_str()));
        std::vector<char *> argv{const_cast<char *>(o.driver.c_str())};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(o.driver.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string read_whole(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// What the editor shows on opening the folder: its notice line, and the text.
struct shown {
    std::string says, text;
    bool unsaved() const { return says.find("unsaved=1") != std::string::npos; }
    bool locked() const { return says.find("locked=1") != std::string::npos; }
};

// The environment that puts the call log under the driver. A sanitized
// driver wants its runtime first; the log library does not need to come
// after it.
std::vector<std::string> logged_env(const options &o, const std::string &log)
{
    const char *asan = getenv("ASAN_OPTIONS");
    return {"LD_PRELOAD=" + o.log_library, "QUILLET_CALL_LOG=" + log,
            std::string("ASAN_OPTIONS=") + (asan ? asan : "") + (asan && *asan ? ":" : "") + "verify_asan_link_order=0"};
}

// `step` is open, quit or save (crash_driver says what each does); with a
// log, its calls are written down there.
shown open_state(const options &o, const std::string &work, const std::string &root, const char *step = "open",
                 const std::string &log = "")
{
    const std::string result = work + "/opened";
    unlink(result.c_str());
    if (!log.empty())
        unlink(log.c_str());
    int status = run_driver(o, {step, o.operation[0], root, result}, log.empty() ? std::vector<std::string>()
                                                                             : logged_env(o, log),
                            work + "/open.out");
    if (status != 0)
        fail(std::string("crash_driver ") + step + " failed (status " + std::to_string(status) +
             "): " + read_whole(work + "/open.out"));
    std::string all = read_whole(result);
    size_t line_end = all.find('\n');
    if (line_end == std::string::npos)
        fail(std::string("crash_driver ") + step + " wrote no result");
    return {all.substr(0, line_end), all.substr(line_end + 1)};
}

/* ---------- reading the log ---------- */

std::string unhex(const std::string &text)
{
    if (text == "-")
        return "";
    std::string out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

struct replayer {
    std::string root;       // resolved, as the log's paths are
    long long block;
    model m;
    std::map<std::pair<unsigned long long, unsigned long long>, int> by_inode;
    int record = 0;
    std::string pending_link_target;
    std::set<std::string> outside;   // names changed outside the folder, which no state holds
    bool skip_claims = false;        // claims on the document left as they were

    // The path under root, or false for one outside it.
    bool inside(const std::string &abs, std::string &rel) const
    {
        if (abs == root) {
            rel = "";
            return true;
        }
        if (abs.compare(0, root.size() + 1, root + "/") != 0)
            return false;
        rel = abs.substr(root.size() + 1);
        return true;
    }

    int inode_of(unsigned long long dev, unsigned long long ino) const
    {
        auto found = by_inode.find({dev, ino});
        return found == by_inode.end() ? -1 : found->second;
    }

    void change_names(const std::string &call, std::vector<std::pair<std::string, int>> sets)
    {
        name_change c;
        c.record = record;
        c.call = call;
        for (const auto &set : sets)
            c.unflushed.insert(folder_of(set.first));
        c.sets = std::move(sets);
        m.pending_names.push_back(std::move(c));
    }

    int new_inode(inode::kind_t kind)
    {
        inode node;
        node.kind = kind;
        m.inodes.push_back(node);
        return static_cast<int>(m.inodes.size()) - 1;
    }

    // Pieces of a write, cut at block boundaries of the file.
    void add_write(int id, long long offset, const std::string &bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            long long at = offset + static_cast<long long>(done);
            size_t take = static_cast<size_t>(std::min<long long>(block - at % block,
                                                                  static_cast<long long>(bytes.size() - done)));
            m.inodes[static_cast<size_t>(id)].pending.push_back({piece::WRITE, at, bytes.substr(done, take), 0});
            done += take;
        }
    }

    void flush_file(int id)
    {
        inode &node = m.inodes[static_cast<size_t>(id)];
        node.durable = node.current();
        node.pending.clear();
    }

    void flush_folder(const std::string &rel)
    {
        std::vector<name_change> still;
        for (name_change &c : m.pending_names) {
            c.unflushed.erase(rel);
            if (c.unflushed.empty())
                apply_change(m.durable_names, c);
            else
                still.push_back(c);
        }
        m.pending_names = still;
    }

    void flush_all()
    {
        for (size_t id = 0; id < m.inodes.size(); id++)
            flush_file(static_cast<int>(id));
        for (const name_change &c : m.pending_names)
            apply_change(m.durable_names, c);
        m.pending_names.clear();
    }

    // A name the inode has now, for the report.
    std::string name_of(int id) const
    {
        for (const auto &[path, node] : m.current_names())
            if (node == id)
                return path;
        return "a file without a name";
    }

    // Replays one line; false when the call changes nothing storage holds.
    // `summary` then says what it did, as the report tells a cut.
    bool replay(const std::string &line, std::string &summary)
    {
        std::istringstream in(line);
        std::string call;
        in >> call;
        summary = call;
        auto path_field = [&](std::string &rel) {
            std::string hex;
            in >> hex;
            std::string abs = unhex(hex);
            bool under = inside(abs, rel);
            if (!under)
                rel = abs;
            return under;
        };
        auto where = [&](const std::string &what) {
            fail("log line " + std::to_string(record) + ": " + what);
        };
        if (call == "write") {
            unsigned long long dev, ino;
            int kind;
            long long offset, result;
            std::string hex;
            in >> dev >> ino >> kind >> offset >> result >> hex;
            int id = inode_of(dev, ino);
            if (id < 0 || result <= 0)
                return false;
            add_write(id, offset, unhex(hex));
            summary = "write of " + std::to_string(result) + " bytes at " + std::to_string(offset) + " to " +
                      name_of(id);
            return true;
        }
        if (call == "open") {
            int ok, created, truncated, kind;
            unsigned long long dev, ino;
            in >> ok >> created >> truncated >> dev >> ino >> kind;
            std::string rel;
            bool under = path_field(rel);
            if (ok != 0)
                return false;
            if (!under) {
                if (kind == 0)   // a device such as /dev/null is no file storage keeps
                    outside.insert(rel);
                return false;
            }
            if (skip_claims && claim_name(rel))
                return false;
            if (created) {
                int id = new_inode(inode::FILE);
                by_inode[{dev, ino}] = id;
                change_names("create", {{rel, id}});
                summary = "create of " + rel;
                return true;
            }
            int id = inode_of(dev, ino);
            if (id < 0)
                where("a file under the folder that was never seen: " + rel);
            if (!truncated)
                return false;
            m.inodes[static_cast<size_t>(id)].pending.push_back({piece::RESIZE, 0, "", 0});
            summary = "open of " + rel + " cutting it to nothing";
            return true;
        }
        if (call == "fsync" || call == "sync" || call == "truncate" || call == "fallocate" || call == "close" ||
            call == "fchmod" || call == "fchown" || call == "fallocate-mode") {
            int ok, kind;
            unsigned long long dev, ino;
            long long a, b;
            in >> ok >> dev >> ino >> kind >> a >> b;
            std::string rel;
            bool under = path_field(rel);
            if (ok != 0)
                return false;
            if (call == "sync") {
                flush_all();
                return true;
            }
            int id = inode_of(dev, ino);
            if (call == "fsync" && kind == 1) {
                if (!under)
                    return false;
                flush_folder(rel);
                summary = "fsync of the folder " + (rel.empty() ? std::string(".") : rel);
                return true;
            }
            if (id < 0) {
                if (call != "close" && call != "fsync" && call != "fchmod" && call != "fchown")
                    outside.insert(rel);
                return false;
            }
            if (call == "fallocate-mode")
                where("a fallocate mode the model does not know, on " + rel);
            if (call == "fsync") {
                flush_file(id);
                summary = "fsync of " + name_of(id);
                return true;
            }
            if (call == "truncate") {
                m.inodes[static_cast<size_t>(id)].pending.push_back({piece::RESIZE, a, "", 0});
                summary = "ftruncate of " + name_of(id) + " to " + std::to_string(a);
                return true;
            }
            if (call == "fallocate") {
                m.inodes[static_cast<size_t>(id)].pending.push_back({piece::RESERVE, a, "", b});
                summary = "posix_fallocate of " + name_of(id) + " from " + std::to_string(a) + ", " +
                          std::to_string(b) + " bytes";
                return true;
            }
            return false;   // close, and permissions, which no check reads
        }
        if (call == "symlink-target") {
            std::string hex;
            in >> hex;
            pending_link_target = unhex(hex);
            return false;
        }
        if (call != "unlink" && call != "rmdir" && call != "mkdir" && call != "symlink" && call != "rename" &&
            call != "link")
            where("a call the model does not know: " + call);
        int ok;
        in >> ok;
        std::string from, to;
        bool from_inside = path_field(from);
        bool two = call == "rename" || call == "link";
        bool to_inside = two && path_field(to);
        if (ok != 0)
            return false;
        if (!from_inside || (two && !to_inside)) {
            if (from_inside || to_inside)
                where("a " + call + " between the folder and outside it: " + from + " " + to);
            outside.insert(from);
            return false;
        }
        if (skip_claims && (claim_name(from) || (two && claim_name(to))))
            return false;
        summary = call + " of " + from + (two ? " to " + to : "");
        if (call == "unlink" || call == "rmdir") {
            change_names(call, {{from, -1}});
            return true;
        }
        if (call == "mkdir") {
            change_names(call, {{from, new_inode(inode::FOLDER)}});
            return true;
        }
        if (call == "symlink") {
            int id = new_inode(inode::LINK);
            m.inodes[static_cast<size_t>(id)].target = pending_link_target;
            change_names(call, {{from, id}});
            return true;
        }
        names now = m.current_names();
        auto source = now.find(from);
        if (source == now.end())
            where(call + " of a name the model does not hold: " + from);
        int id = source->second;
        if (call == "link") {
            change_names(call, {{to, id}});
            return true;
        }
        if (m.inodes[static_cast<size_t>(id)].kind == inode::FOLDER)
            where("a folder moved: " + from);
        if (from == to)
            return false;
        change_names(call, {{from, -1}, {to, id}});
        return true;
    }
};

/* ---------- crash states ---------- */

// What a cut may leave of one file: durable bytes with some of the pending pieces.
struct file_choice {
    std::string data;
    std::string how;   // "the first 3 of 7 pieces", for the report
    bool all = false;  // every piece kept
};

std::vector<file_choice> file_choices(const inode &node)
{
    const size_t n = node.pending.size();
    std::vector<file_choice> out;
    auto with = [&](const std::vector<bool> &kept, const std::string &how) {
        std::string data = node.durable;
        for (size_t i = 0; i < n; i++)
            if (kept[i])
                apply_piece(data, node.pending[i]);
        out.push_back({data, how, false});
    };
    std::string of = " of " + std::to_string(n) + " pieces";
    for (size_t k = 0; k <= n; k++) {
        std::vector<bool> kept(n, false);
        std::fill(kept.begin(), kept.begin() + static_cast<long>(k), true);
        with(kept, "the first " + std::to_string(k) + of);
        out.back().all = k == n;
        // The size may reach storage before the bytes that made it grow.
        if (k < n && node.pending[k].kind == piece::WRITE) {
            std::string data = node.durable;
            for (size_t i = 0; i < k; i++)
                apply_piece(data, node.pending[i]);
            long long end = node.pending[k].offset + static_cast<long long>(node.pending[k].bytes.size());
            if (end > static_cast<long long>(data.size())) {
                data.resize(static_cast<size_t>(end), '\0');
                out.push_back({data, "the first " + std::to_string(k) + of + " and the size of the next", false});
            }
        }
    }
    if (n > 1) {
        for (size_t j = 0; j < n; j++) {
            std::vector<bool> kept(n, true);
            kept[j] = false;
            with(kept, "all" + of + " but piece " + std::to_string(j + 1));
            std::vector<bool> one(n, false);
            one[j] = true;
            with(one, "only piece " + std::to_string(j + 1) + of);
        }
    }
    return out;
}

// Which of the pending name changes a cut keeps.
std::vector<std::vector<bool>> name_choices(size_t k)
{
    std::vector<std::vector<bool>> out;
    if (k <= 10) {
        for (unsigned long mask = 0; mask < (1ul << k); mask++) {
            std::vector<bool> kept(k);
            for (size_t i = 0; i < k; i++)
                kept[i] = (mask >> i) & 1;
            out.push_back(kept);
        }
        return out;
    }
    for (size_t p = 0; p <= k; p++) {
        std::vector<bool> kept(k, false);
        std::fill(kept.begin(), kept.begin() + static_cast<long>(p), true);
        out.push_back(kept);
    }
    for (size_t j = 0; j < k; j++) {
        std::vector<bool> kept(k, true);
        kept[j] = false;
        out.push_back(kept);
    }
    return out;
}

struct crash_state {
    names tree;
    std::map<int, std::string> contents;
    std::string how;   // the cut and the choices, for the report
};

constexpr size_t MAX_PRODUCT = 4096;

// The choice that keeps every piece: the longest prefix.
size_t all_of(const std::vector<file_choice> &choices)
{
    for (size_t i = 0; i < choices.size(); i++)
        if (choices[i].all)
            return i;
    return 0;
}

// Every state one cut may leave, given the model as it stood at that moment.
void states_of_cut(const model &m, const std::string &cut, std::vector<crash_state> &out)
{
    const size_t k = m.pending_names.size();
    for (const std::vector<bool> &kept : name_choices(k)) {
        names tree = m.durable_names;
        std::string how = cut;
        std::string dropped;
        for (size_t i = 0; i < k; i++) {
            if (kept[i])
                apply_change(tree, m.pending_names[i]);
            else
                dropped += " " + m.pending_names[i].call + "@" + std::to_string(m.pending_names[i].record);
        }
        if (!dropped.empty())
            how += "; name changes lost:" + dropped;
        // A name in a folder that is not there (its mkdir lost, or its rmdir
        // kept before the unlinks that emptied it) cannot be reached.
        for (auto entry = tree.begin(); entry != tree.end();) {
            auto parent = tree.find(folder_of(entry->first));
            bool reached = entry->first.empty() || (parent != tree.end() &&
                                                    m.inodes[static_cast<size_t>(parent->second)].kind == inode::FOLDER);
            entry = reached ? std::next(entry) : tree.erase(entry);
        }
        // The files this tree reaches, and what each may hold.
        std::vector<int> files;
        for (const auto &[path, id] : tree)
            if (m.inodes[static_cast<size_t>(id)].kind == inode::FILE &&
                std::find(files.begin(), files.end(), id) == files.end())
                files.push_back(id);
        std::vector<std::vector<file_choice>> choices;
        size_t product = 1;
        for (int id : files) {
            choices.push_back(file_choices(m.inodes[static_cast<size_t>(id)]));
            product = std::min(product * choices.back().size(), MAX_PRODUCT + 1);
        }
        auto emit = [&](const std::vector<size_t> &pick) {
            crash_state s;
            s.tree = tree;
            s.how = how;
            for (size_t f = 0; f < files.size(); f++) {
                const file_choice &c = choices[f][pick[f]];
                s.contents[files[f]] = c.data;
                if (choices[f].size() > 1) {
                    std::string path;
                    for (const auto &[p, id] : tree)
                        if (id == files[f] && path.empty())
                            path = p;
                    s.how += "; " + path + ": " + c.how;
                }
            }
            out.push_back(std::move(s));
        };
        std::vector<size_t> pick(files.size(), 0);
        if (product <= MAX_PRODUCT) {
            for (;;) {
                emit(pick);
                size_t f = 0;
                while (f < files.size() && ++pick[f] == choices[f].size())
                    pick[f++] = 0;
                if (f == files.size())
                    break;
            }
        } else {
            // Too many to take all: each file's choices in turn, the others
            // keeping none of their pieces, then all of them.
            for (int extreme = 0; extreme < 2; extreme++) {
                for (size_t f = 0; f < files.size(); f++) {
                    for (size_t c = 0; c < choices[f].size(); c++) {
                        for (size_t g = 0; g < files.size(); g++)
                            pick[g] = extreme == 0 ? 0 : all_of(choices[g]);
                        pick[f] = c;
                        emit(pick);
                    }
                }
            }
        }
    }
}

/* ---------- the report ---------- */

// Texts a file's bytes are told in terms of, each with its name.
using references = std::vector<std::pair<std::string, std::string>>;

// A file's bytes told block by block: which text each block matches at its
// own offset, NUL bytes, or something else.
std::string tell(const std::string &bytes, const references &refs, long long block)
{
    for (const auto &[name, text] : refs)
        if (bytes == text)
            return name;
    if (bytes.empty())
        return "nothing";
    std::string out = std::to_string(bytes.size()) + " bytes:";
    std::string run;
    size_t run_start = 0;
    auto close_run = [&](size_t end) {
        if (!run.empty())
            out += " " + std::to_string(run_start) + "-" + std::to_string(end - 1) + " " + run + ",";
    };
    auto label_run = [&](const std::string &label, size_t at) {
        if (label != run) {
            close_run(at);
            run = label;
            run_start = at;
        }
    };
    auto all_nul = [&](size_t from, size_t to) { return bytes.find_first_not_of('\0', from) >= to; };
    for (size_t at = 0; at < bytes.size(); at += static_cast<size_t>(block)) {
        size_t end = std::min(at + static_cast<size_t>(block), bytes.size());
        if (all_nul(at, end)) {
            label_run("NUL", at);
            continue;
        }
        // A block of one text, or one text's end followed by NUL bytes.
        std::string label = "something else";
        size_t matched = 0;
        for (const auto &[name, text] : refs) {
            size_t m = 0;
            while (at + m < end && at + m < text.size() && bytes[at + m] == text[at + m])
                m++;
            if (m == end - at || (m > 0 && at + m == text.size() && all_nul(at + m, end))) {
                label = name;
                matched = m;
                break;
            }
        }
        label_run(label, at);
        if (label != "something else" && matched < end - at)
            label_run("NUL", at + matched);
    }
    close_run(bytes.size());
    out.pop_back();
    return out;
}

/* ---------- recording a run ---------- */

// A moment a cut may come, and what the editor had told its user by then.
struct cut {
    model m;
    std::string how;
    size_t floor;    // the oldest text a state of this cut may show (0: the one shown before the run)
    size_t newest;   // the newest text the editor held
};

struct recording {
    std::vector<cut> cuts;
    // The texts the editor held, oldest first; [0] stands for the one it
    // showed before the run, which the caller fills in.
    std::vector<std::string> texts{""};
    model final;
    names final_names;
    std::map<int, std::string> final_contents;
    int changes = 0, fsyncs = 0;
    std::string said;   // what the editor said it had kept, in order
};

// The calls in `log`, replayed over the folder `before`: a cut before the
// first, after each one that changes what storage may hold and after each
// thing the editor said. The folder the calls left under root must be the
// one they explain, or the states built from them are not the ones storage
// could hold.
// Names without the claims on the document among them.
names without_claims(const names &tree)
{
    names out;
    for (const auto &[path, id] : tree)
        if (!claim_name(path))
            out[path] = id;
    return out;
}

// `skip_claims` leaves the claims on the document out: a start's own claim
// holds no text, is never flushed, and each start's is another.
recording replay_log(const options &o, const std::string &root, const on_disk &before, const std::string &log,
                     bool skip_claims = false)
{
    recording rec;
    replayer r;
    r.skip_claims = skip_claims;
    r.root = root;
    r.block = o.block;
    r.m = before.m;
    for (const auto &[key, id] : before.by_inode)
        r.by_inode[{static_cast<unsigned long long>(key.first), static_cast<unsigned long long>(key.second)}] = id;
    size_t floor = 0, newest = 0;
    rec.cuts.push_back({r.m, "a cut before the first call", floor, newest});
    std::ifstream calls(log);
    std::string line;
    while (std::getline(calls, line)) {
        r.record++;
        if (line.compare(0, 7, "report ") == 0) {
            std::istringstream in(line.substr(7));
            std::string kind, hex;
            in >> kind >> hex;
            const std::string text = unhex(hex);
            size_t at = newest;
            while (at > 0 && rec.texts[at] != text)
                at--;
            if (at == 0) {
                rec.texts.push_back(text);
                at = newest = rec.texts.size() - 1;
            }
            if (kind == "held") {
                newest = at;
                continue;
            }
            floor = std::max(floor, at);
            rec.said += " " + kind;
            rec.cuts.push_back({r.m, "a cut after the editor's " + kind + " (record " + std::to_string(r.record) + ")",
                                floor, newest});
            continue;
        }
        if (line.compare(0, 6, "fsync ") == 0)
            rec.fsyncs++;
        std::string summary;
        if (r.replay(line, summary)) {
            rec.changes++;
            rec.cuts.push_back({r.m, "a cut after call " + std::to_string(r.record) + ", the " + summary, floor, newest});
        }
    }
    // A copy kept outside the folder would be missing from every state, and
    // found as it is on disk by every check.
    if (!r.outside.empty()) {
        std::string paths;
        for (const std::string &path : r.outside)
            paths += " " + path;
        fail("the run changed files outside the folder explored:" + paths);
    }
    on_disk after = read_tree(root);
    std::map<int, std::string> after_contents;
    for (size_t id = 0; id < r.m.inodes.size(); id++)
        rec.final_contents[static_cast<int>(id)] = r.m.inodes[id].current();
    for (size_t id = 0; id < after.m.inodes.size(); id++)
        after_contents[static_cast<int>(id)] = after.m.inodes[id].durable;
    rec.final_names = r.m.current_names();
    const names explained = skip_claims ? without_claims(rec.final_names) : rec.final_names;
    const names found = skip_claims ? without_claims(after.m.durable_names) : after.m.durable_names;
    if (describe_tree(r.m.inodes, explained, rec.final_contents) != describe_tree(after.m.inodes, found, after_contents)) {
        std::string diff;
        for (const auto &[path, id] : found)
            if (!explained.count(path) || (after.m.inodes[static_cast<size_t>(id)].kind == inode::FILE &&
                                           rec.final_contents[explained.at(path)] != after_contents[id]))
                diff += " " + path;
        for (const auto &[path, id] : explained)
            if (!found.count(path))
                diff += " " + path + "(gone)";
        fail("the calls recorded do not explain the folder the run left (a call not seen?):" + diff);
    }
    rec.final = r.m;
    return rec;
}

/* ---------- checking the states ---------- */

// The document's own names, and claims on it: a state that holds nothing
// else gives the user's next step nothing to keep or to lose.
bool only_the_document(const model &m, const names &tree)
{
    for (const auto &[path, id] : tree)
        if (m.inodes[static_cast<size_t>(id)].kind != inode::FOLDER && path != "doc/notes.txt" &&
            path != "doc/copy.txt" && !claim_name(path))
            return false;
    return true;
}

struct checker {
    const options &o;
    std::string work, root;
    references refs;
    std::vector<std::string> texts;   // every text the editor held, the one before the run first

    // What a start shows on a state, and "" or what then loses it: a second
    // cut while that start cleans up, or what the user does next.
    struct start {
        shown got;
        std::string fault;
    };
    std::map<std::string, start> starts;
    std::map<std::string, shown> second_starts;
    std::map<std::string, std::string> next_steps;   // the folder a start left, and what it showed: the fault
    std::set<std::string> bad_states;
    std::map<std::string, int> bad_checks;   // the check a bad state failed: how many did
    int second_cuts = 0, quits = 0, saves = 0;
    std::map<std::string, int> bad_kinds;

    checker(const options &opts, const std::string &w, const std::string &r) : o(opts), work(w), root(r) {}

    bool held(const std::string &text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }

    std::string told(const shown &s) const { return tell(s.text, refs, o.block) + " (" + s.says + ")"; }

    const start &start_on(const model &m, const crash_state &s, const std::string &key)
    {
        auto known = starts.find(key);
        if (known != starts.end())
            return known->second;
        start a;
        materialise(root, m.inodes, s.tree, s.contents);
        const on_disk base = read_tree(root);
        const std::string log = work + "/start.log";
        a.got = open_state(o, work, root, "open", log);
        // Every state a second cut may leave while this start cleans up
        // must show what the start shows.
        recording rec = replay_log(o, root, base, log, true);
        for (size_t c = 1; c < rec.cuts.size() && rec.changes > 0 && a.fault.empty(); c++) {
            std::vector<crash_state> again;
            states_of_cut(rec.cuts[c].m, rec.cuts[c].how, again);
            for (const crash_state &t : again) {
                std::string key2 = describe_tree(rec.cuts[c].m.inodes, t.tree, t.contents, true);
                // The start's own state again (the cut lost all it did), or
                // one opened already.
                if (key2 == key)
                    continue;
                auto first = starts.find(key2);
                auto seen = second_starts.find(key2);
                if (first == starts.end() && seen == second_starts.end()) {
                    materialise(root, rec.cuts[c].m.inodes, t.tree, t.contents);
                    seen = second_starts.emplace(key2, open_state(o, work, root)).first;
                    second_cuts++;
                }
                const shown &second_shown = first != starts.end() ? first->second.got : seen->second;
                if (second_shown.text != a.got.text) {
                    a.fault = "a second cut while that start cleans up (" + t.how + ") leaves what shows " +
                              told(second_shown);
                    break;
                }
            }
        }
        // What the user does next: leave by the quit pair, which keeps no
        // edits but must keep a text whole; or save what was shown, which
        // must then be the file's own. What comes of either depends on the
        // folder as the start left it and on what it showed, so states the
        // start leaves alike are tried once.
        if (a.fault.empty() && (a.got.unsaved() || a.got.locked() || !only_the_document(m, s.tree))) {
            const std::string left = describe_tree(rec.final.inodes, rec.final_names, rec.final_contents, true) + '\0' +
                                     a.got.says + '\0' + a.got.text;
            auto tried = next_steps.find(left);
            if (tried == next_steps.end()) {
                std::string fault;
                materialise(root, m.inodes, s.tree, s.contents);
                const shown q = open_state(o, work, root, "quit");
                quits++;
                if (q.locked() || !held(q.text))
                    fault = "after the quit pair the next start shows " + told(q);
                materialise(root, m.inodes, s.tree, s.contents);
                const shown v = open_state(o, work, root, "save");
                saves++;
                if (fault.empty() && v.text != a.got.text)
                    fault = "after a save press the file holds " + told(v);
                tried = next_steps.emplace(left, fault).first;
            }
            a.fault = tried->second;
        }
        return starts.emplace(key, a).first->second;
    }

    // Every state of every cut of a run: each must show a text no older
    // than what the editor had said it kept, one it held, and survive what
    // comes next. The count of states checked in it.
    int check(const recording &rec, bool locked_before)
    {
        std::set<std::string> checked;
        for (const cut &c : rec.cuts) {
            std::vector<crash_state> states;
            states_of_cut(c.m, c.how, states);
            for (const crash_state &s : states) {
                const std::string key = describe_tree(c.m.inodes, s.tree, s.contents, true);
                checked.insert(key);
                const start &a = start_on(c.m, s, key);
                bool recent = false;
                for (size_t t = c.floor; t <= c.newest; t++)
                    recent = recent || a.got.text == rec.texts[t];
                std::string why;
                if (!recent)
                    why = c.floor > 0 ? "older than what the editor said it kept" : "no text the editor held";
                else if (a.got.locked() && !locked_before)
                    why = "locked";
                else
                    why = a.fault;
                if (o.list)
                    printf("%s: %s, the editor shows %s%s\n", why.empty() ? "good" : "bad", s.how.c_str(),
                           told(a.got).c_str(), why.empty() ? "" : ("; " + why).c_str());
                if (why.empty() || !bad_states.insert(key).second)
                    continue;
                bad_checks[why.substr(0, std::min({why.find(" ("), why.find(" shows"), why.find(" holds")}))]++;
                std::string files;
                for (const auto &[path, id] : s.tree)
                    if (c.m.inodes[static_cast<size_t>(id)].kind == inode::FILE)
                        files += "\n    " + path + ": " + tell(s.contents.at(id), refs, o.block);
                std::string kind = "shows " + told(a.got) + ": " + why;
                if (bad_kinds[kind]++ < 3)
                    printf("bad: %s\n  the folder holds:%s\n  the editor %s\n", s.how.c_str(), files.c_str(),
                           kind.c_str());
            }
        }
        return static_cast<int>(checked.size());
    }
};

// One run of the operation recorded and its states checked; `env` is what
// the run's environment adds (a fault of the call log). The run's count of
// fsync calls.
int explore_run(const options &o, checker &ch, const std::vector<std::string> &env, const std::string &title,
                bool skip_claims = false)
{
    const std::string &work = ch.work, &root = ch.root;
    const std::string log = work + "/calls.log";
    clear_folder(root);
    unlink(log.c_str());
    std::vector<std::string> prepare_args{"prepare", o.operation[0], root};
    std::vector<std::string> run_args{"run", o.operation[0], root};
    for (size_t i = 1; i < o.operation.size(); i++) {
        prepare_args.push_back(o.operation[i]);
        run_args.push_back(o.operation[i]);
    }
    if (run_driver(o, prepare_args, {}, work + "/prepare.out") != 0)
        fail("crash_driver prepare failed: " + read_whole(work + "/prepare.out"));
    on_disk before = read_tree(root);
    std::vector<std::string> run_env = logged_env(o, log);
    run_env.insert(run_env.end(), env.begin(), env.end());
    int status = run_driver(o, run_args, run_env, work + "/run.out");
    if (status != 0)
        fail("crash_driver run failed (status " + std::to_string(status) + "): " + read_whole(work + "/run.out"));
    recording rec = replay_log(o, root, before, log, skip_claims);
    if (rec.changes == 0)
        fail("the log holds no call that changes the folder: was " + o.log_library + " loaded?");

    // The two texts a restart may show without a cut: the one before, the one after.
    std::map<int, std::string> before_contents;
    for (size_t id = 0; id < before.m.inodes.size(); id++)
        before_contents[static_cast<int>(id)] = before.m.inodes[id].durable;
    materialise(root, before.m.inodes, before.m.durable_names, before_contents);
    const shown old_shown = open_state(o, work, root);
    materialise(root, rec.final.inodes, rec.final_names, rec.final_contents);
    const shown new_shown = open_state(o, work, root);
    rec.texts[0] = old_shown.text;
    printf("%s%s: %d calls change the folder; before it the editor shows %zu bytes (%s), after it %zu bytes (%s); "
           "it said it kept:%s\n",
           o.operation[0].c_str(), title.c_str(), rec.changes, old_shown.text.size(), old_shown.says.c_str(),
           new_shown.text.size(), new_shown.says.c_str(), rec.said.empty() ? " nothing" : rec.said.c_str());

    // The texts a next start may show after the quit pair: the file the
    // editor opened before the run, and every one it held.
    auto document = before.m.durable_names.find("doc/notes.txt");
    if (document != before.m.durable_names.end())
        ch.texts.push_back(before_contents[document->second]);
    for (size_t t = 0; t < rec.texts.size(); t++)
        if (std::find(ch.texts.begin(), ch.texts.end(), rec.texts[t]) == ch.texts.end())
            ch.texts.push_back(rec.texts[t]);
    auto add_reference = [&](const std::string &name, const std::string &text) {
        for (const auto &known : ch.refs)
            if (known.second == text)
                return;
        ch.refs.push_back({name, text});
    };
    add_reference("the old text", old_shown.text);
    add_reference("the new text", new_shown.text);
    for (size_t t = 1; t < rec.texts.size(); t++)
        add_reference("text " + std::to_string(t) + " the editor held", rec.texts[t]);
    for (const auto &[path, id] : before.m.durable_names)
        if (before.m.inodes[static_cast<size_t>(id)].kind == inode::FILE)
            add_reference(path + " as it was", before_contents[id]);
    for (const auto &[path, id] : rec.final_names)
        if (rec.final.inodes[static_cast<size_t>(id)].kind == inode::FILE)
            add_reference(path + " as it is after", rec.final_contents[id]);

    int states = ch.check(rec, old_shown.locked());
    printf("%s%s: %d states\n", o.operation[0].c_str(), title.c_str(), states);
    return rec.fsyncs;
}

int explore(const options &o)
{
    // In memory where the machine has such a folder: the driver's saves
    // flush for real, and thousands of flushes to a disk take their time.
    std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::vector<char> pattern(folder.begin(), folder.end());
    const char suffix[] = "/quillet-crash-XXXXXX";
    pattern.insert(pattern.end(), suffix, suffix + sizeof suffix);
    if (!mkdtemp(pattern.data()))
        fail("cannot make a temporary folder");
    char resolved[PATH_MAX];
    if (!realpath(pattern.data(), resolved))
        fail("cannot resolve the temporary folder");
    const std::string work = resolved;
    work_folder = work;
    keep_work = o.keep;
    const std::string root = work + "/root";

    // The driver runs from the document's folder, as the editor does on the
    // console, where its fallback folder is named after the program's place.
    std::error_code error;
    fs::create_directories(root + "/doc", error);
    fs::copy_file(o.driver, root + "/" + DRIVER_COPY, error);
    if (error)
        fail("cannot copy " + o.driver + ": " + error.message());
    options here = o;
    here.driver = root + "/" + DRIVER_COPY;

    checker ch(here, work, root);
    // A planted fault is about the text: the claims on the document are the
    // editor's operations' to show.
    const bool planted = o.operation[0].compare(0, 8, "planted-") == 0;
    const int fsyncs = explore_run(here, ch, {}, "", planted);
    // Each fsync failing in turn: the editor must then never say it kept
    // what is not on storage. What a write may leave in part, and the claims
    // on the document a cut may leave, are the first run's to show; here a
    // file's pieces are its pages, or the failed writes' files, each in
    // every state with the others', number thousands.
    options failing = here;
    failing.block = 4096;
    for (int k = 1; o.fsync_fails && k <= fsyncs; k++)
        explore_run(failing, ch, {"QUILLET_CALL_FSYNC_FAILS=" + std::to_string(k)},
                    " (fsync " + std::to_string(k) + " of " + std::to_string(fsyncs) + " failing)", true);

    for (const auto &[kind, count] : ch.bad_kinds)
        if (count > 3)
            printf("bad: %d more states where the editor %s\n", count - 3, kind.c_str());
    printf("next steps tried: %d states a second cut leaves while a start cleans up, %d quit pairs, "
           "%d saves after reopening\n",
           ch.second_cuts, ch.quits, ch.saves);
    const int checked = static_cast<int>(ch.starts.size()) + ch.second_cuts;
    const int bad = static_cast<int>(ch.bad_states.size());
    for (const auto &[check, count] : ch.bad_checks)
        printf("bad, %s: %d\n", check.c_str(), count);
    printf("%d crash states checked, %d bad\n", checked, bad);

    if (o.keep)
        printf("kept: %s\n", work.c_str());
    else
        fs::remove_all(work);
    return bad > 0 ? 1 : 0;
}

std::string beside_me(const char *name)
{
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return name;
    self[n] = '\0';
    return (fs::path(self).parent_path() / name).string();
}

} // namespace

int main(int argc, char **argv)
{
    options o;
    o.driver = beside_me("crash_driver");
    o.log_library = beside_me("libcall_log.so");
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--block" && i + 1 < argc)
            o.block = std::atoll(argv[++i]);
        else if (arg == "--keep")
            o.keep = true;
        else if (arg == "--list")
            o.list = true;
        else if (arg == "--fsync-fails")
            o.fsync_fails = true;
        else if (arg == "--driver" && i + 1 < argc)
            o.driver = argv[++i];
        else if (arg == "--log-library" && i + 1 < argc)
            o.log_library = argv[++i];
        else
            o.operation.push_back(arg);
    }
    if (o.operation.empty() || o.block <= 0) {
        fprintf(stderr, "usage: crash_explorer [--block BYTES] [--list] [--keep] [--driver PATH] "
                        "[--log-library PATH] OPERATION [--shorter]\n  (crash_driver list names the operations)\n");
        return 2;
    }
    return explore(o);
}
