// Reading a settings file back, the reading called directly on a file of the
// running user's own, with a fault plan where a failure is put in: a file of the limit's size is read and one of a byte
// more refused, a file server that answers a non-blocking read with EAGAIN still has the file read, and a reading that
// fails or is refused hands out nothing of what it read.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fault_plan.hpp"
#include "lease_holder.hpp"
#include "system/settings_reading.hpp"
#include "system/unique_descriptor.hpp"
#include "temporary_directory.hpp"

namespace qelini {
namespace {

namespace fs = std::filesystem;
using os::FileProblem;
using Kind = FileProblem::Kind;

constexpr std::size_t limit = 16;

using testing::Call;
using testing::Fault;
using testing::FaultPlan;

class ReadingBack : public testing::InTemporaryDirectory {
protected:
    std::string file_of(std::size_t size) {
        const fs::path path = top_ / ("file" + std::to_string(size));
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return path.string();
    }
};

TEST_F(ReadingBack, AFileOfTheLimitIsReadAndOneByteMoreIsRefused) {
    const os::ReadOutcome at_limit = os::read_settings_text(file_of(limit).c_str(), limit);
    EXPECT_TRUE(at_limit.read);
    EXPECT_EQ(at_limit.bytes, std::string(limit, 'x'));
    const os::ReadOutcome over = os::read_settings_text(file_of(limit + 1).c_str(), limit);
    EXPECT_FALSE(over.read);
    EXPECT_EQ(static_cast<int>(over.problem.kind), static_cast<int>(Kind::too_large));
    EXPECT_EQ(over.problem.count, limit);
    EXPECT_EQ(over.bytes, "");
}

// A file server that answers every non-blocking read with EAGAIN, though the
// file is there; it gives up with EIO after a while rather than for ever.
bool non_blocking(int descriptor) {
    const int flags = fcntl(descriptor, F_GETFL);
    return flags != -1 && (flags & O_NONBLOCK) != 0;
}

TEST_F(ReadingBack, AFileServerThatPutsOffNonBlockingReadsStillHasTheFileRead) {
    const FaultPlan plan({
        {.call = Call::pread, .nth = 100, .times = 0, .only_if = non_blocking, .error = EIO},
        {.call = Call::pread, .only_if = non_blocking, .error = EAGAIN},
    });
    const os::ReadOutcome outcome = os::read_settings_text(file_of(limit).c_str(), limit);
    EXPECT_TRUE(outcome.read) << "error " << outcome.problem.error;
    EXPECT_EQ(outcome.bytes, std::string(limit, 'x'));
    EXPECT_EQ(plan.faulted(Call::pread), 0) << "the file is read with ordinary reads";
}

TEST_F(ReadingBack, AReadingThatFailsOrIsRefusedHandsOutNothing) {
    const FaultPlan plan(
        {{.call = Call::pread, .nth = 1, .at_most = 5}, {.call = Call::pread, .nth = 2, .error = EIO}});
    const os::ReadOutcome failed = os::read_settings_text(file_of(limit).c_str(), limit);
    EXPECT_FALSE(failed.read);
    EXPECT_EQ(static_cast<int>(failed.problem.kind), static_cast<int>(Kind::call_failed));
    EXPECT_EQ(failed.problem.error, EIO);
    EXPECT_EQ(failed.bytes, "") << "not the five bytes read before the failure";

    // A descriptor gives what it has without a size to check first: it is
    // refused once it has given more than the limit.
    const os::UniqueDescriptor more(open(file_of(limit + 1).c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(more);
    const os::ReadOutcome over = os::read_descriptor_text(more.get(), limit);
    EXPECT_FALSE(over.read);
    EXPECT_EQ(static_cast<int>(over.problem.kind), static_cast<int>(Kind::too_large));
    EXPECT_EQ(over.problem.count, limit);
    EXPECT_EQ(over.bytes, "") << "not the limit's bytes read before the refusal";
}

// The room made first is the size the file's status gave and one byte; a
// file that has grown or shrunk since is still read to its end, and one that
// grew past the limit is refused.
TEST_F(ReadingBack, AFileThatChangedSizeSinceItsStatusIsReadToItsEnd) {
    struct Row {
        std::size_t status_size;
        std::size_t real_size;
    };
    for (const Row row : {Row{.status_size = 0, .real_size = limit}, Row{.status_size = 3, .real_size = 11},
                          Row{.status_size = limit, .real_size = 2}, Row{.status_size = 1000, .real_size = limit}}) {
        SCOPED_TRACE(std::to_string(row.status_size) + " -> " + std::to_string(row.real_size));
        const os::UniqueDescriptor file(open(file_of(row.real_size).c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(file);
        const os::ReadOutcome outcome = os::read_file_text(file.get(), limit, row.status_size);
        EXPECT_TRUE(outcome.read);
        EXPECT_EQ(outcome.bytes, std::string(row.real_size, 'x'));
    }
    for (const std::size_t status_size : {std::size_t{0}, std::size_t{5}, limit}) {
        const os::UniqueDescriptor grown(open(file_of(limit + 1).c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(grown);
        const os::ReadOutcome over = os::read_file_text(grown.get(), limit, status_size);
        EXPECT_FALSE(over.read) << status_size;
        EXPECT_EQ(static_cast<int>(over.problem.kind), static_cast<int>(Kind::too_large));
        EXPECT_EQ(over.bytes, "");
    }
}

// A file that grew far past the limit since its status is read no further
// than the limit and one byte, whatever size the status gave: a byte past
// those would fail the reading.
TEST_F(ReadingBack, AFileThatGrewFarPastTheLimitIsReadOnlyToTheLimitAndAByte) {
    const std::string grown_name = file_of(8 * limit);
    for (std::size_t status_size = 0; status_size <= limit; ++status_size) {
        SCOPED_TRACE(status_size);
        const os::UniqueDescriptor grown(open(grown_name.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(grown);
        const FaultPlan plan({{.call = Call::pread, .at_byte = limit + 1, .error = EIO}});
        const os::ReadOutcome over = os::read_file_text(grown.get(), limit, status_size);
        EXPECT_FALSE(over.read);
        EXPECT_EQ(static_cast<int>(over.problem.kind), static_cast<int>(Kind::too_large))
            << "error " << over.problem.error;
        EXPECT_EQ(over.bytes, "");
    }
}

// A file of the size its status gave asks for that size and one byte, and
// is read in that call and the one that finds its end.
TEST_F(ReadingBack, AFileOfTheSizeItsStatusGaveIsReadInOneCallAndItsEnd) {
    const os::UniqueDescriptor file(open(file_of(7).c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(file);
    const FaultPlan plan;
    const os::ReadOutcome outcome = os::read_file_text(file.get(), limit, 7);
    EXPECT_EQ(outcome.bytes, std::string(7, 'x'));
    EXPECT_EQ(plan.made(Call::pread), 2);
}

// A file on a file system of the kernel's own is refused before it is read,
// also as standard input; one whose file system cannot be told is refused
// with the reason.
TEST_F(ReadingBack, AFileOfTheKernelsOwnFileSystemIsRefusedUnread) {
    const FaultPlan plan;
    const os::ReadOutcome named = os::read_settings_text("/proc/version", limit);
    EXPECT_FALSE(named.read);
    EXPECT_EQ(static_cast<int>(named.problem.kind), static_cast<int>(Kind::read_pseudo_file_system));
    EXPECT_EQ(named.problem.path, "proc");
    EXPECT_EQ(plan.made(Call::pread) + plan.made(Call::read), 0) << "read before it was refused";
    EXPECT_EQ(plan.made(Call::open_for_reading), 0) << "opened before it was refused";

    // What is mounted under /sys besides sysfs, where this machine has it.
    for (const char* mounted : {"/sys/fs/cgroup/cgroup.controllers", "/sys/fs/cgroup/cpu/cgroup.procs",
                                "/sys/fs/cgroup/memory/memory.stat", "/sys/kernel/security/lsm"}) {
        SCOPED_TRACE(mounted);
        if (std::filesystem::exists(mounted)) {
            const os::ReadOutcome under_sys = os::read_settings_text(mounted, limit);
            EXPECT_EQ(static_cast<int>(under_sys.problem.kind), static_cast<int>(Kind::read_pseudo_file_system));
        }
    }

    // A last name that the look before the open cannot make out is left to
    // the open, which reads the file.
    {
        file_of(3);
        const FaultPlan unlooked({{.call = Call::status, .nth = 2, .of = Call::look_at, .error = EIO}});
        const os::ReadOutcome read = os::read_settings_text("file3", limit);
        EXPECT_TRUE(unlooked.every_fault_reached());
        EXPECT_TRUE(read.read);
    }

    // Opening some devices does something of their own: none is opened.
    const os::ReadOutcome device = os::read_settings_text("/dev/null", limit);
    EXPECT_EQ(static_cast<int>(device.problem.kind), static_cast<int>(Kind::read_device));
    EXPECT_EQ(plan.made(Call::open_for_reading), 0) << "a device was opened before it was refused";

    const int saved_input = dup(0);
    ASSERT_GE(saved_input, 0);
    const os::UniqueDescriptor proc(open("/proc/version", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(proc);
    ASSERT_EQ(dup2(proc.get(), 0), 0);
    const os::ReadOutcome input = os::read_settings_text("-", limit);
    dup2(saved_input, 0);
    close(saved_input);
    EXPECT_EQ(static_cast<int>(input.problem.kind), static_cast<int>(Kind::read_pseudo_file_system));

    const FaultPlan failing({{.call = Call::file_system_status, .error = EIO}});
    const os::ReadOutcome unknown = os::read_settings_text(file_of(3).c_str(), limit);
    EXPECT_FALSE(unknown.read);
    EXPECT_EQ(static_cast<int>(unknown.problem.kind), static_cast<int>(Kind::call_failed));
    EXPECT_EQ(unknown.problem.error, EIO);
}

// A pipe named as the shell names one (/dev/stdin, /dev/fd/N): the link
// such a name is leads to no path, and the pipe is read as it comes.
TEST_F(ReadingBack, APipeNamedAsTheShellNamesOneIsReadAsItComes) {
    const auto pipe_of = [](const char* bytes) {
        int ends[2];
        EXPECT_EQ(pipe(ends), 0);
        EXPECT_EQ(write(ends[1], bytes, std::strlen(bytes)), static_cast<ssize_t>(std::strlen(bytes)));
        close(ends[1]);
        return ends[0];
    };
    for (const char* input_name : {"/dev/stdin", "/dev/fd/0"}) {
        SCOPED_TRACE(input_name);
        const int saved_input = dup(0);
        ASSERT_GE(saved_input, 0);
        const int input = pipe_of("gamemode 2\n");
        ASSERT_EQ(dup2(input, 0), 0);
        close(input);
        // Names the system has for no descriptor read nothing of it.
        for (const char* wrong : {"/dev/fd/-0", "/dev/fd/"}) {
            EXPECT_FALSE(os::read_settings_text(wrong, limit).read) << wrong;
        }
        const os::ReadOutcome from_input = os::read_settings_text(input_name, limit);
        dup2(saved_input, 0);
        close(saved_input);
        EXPECT_TRUE(from_input.read);
        EXPECT_EQ(from_input.bytes, "gamemode 2\n");
    }
    for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        SCOPED_TRACE(prefix);
        const int other = pipe_of("gamemode 3\n");
        const os::ReadOutcome named = os::read_settings_text((prefix + std::to_string(other)).c_str(), limit);
        close(other);
        EXPECT_TRUE(named.read);
        EXPECT_EQ(named.bytes, "gamemode 3\n");
        // The system names no descriptor with a leading zero, or with more
        // than digits: no such name is a stream.
        const int again = pipe_of("gamemode 4\n");
        for (const std::string& wrong :
             {prefix + "0" + std::to_string(again), prefix + std::to_string(again) + "x", prefix + "9999999999"}) {
            EXPECT_FALSE(os::read_settings_text(wrong.c_str(), limit).read) << wrong;
        }
        close(again);
        // A number of several digits that begins with a 9 and holds a 0.
        const int high = pipe_of("gamemode 5\n");
        ASSERT_EQ(dup2(high, 901), 901);
        close(high);
        const os::ReadOutcome far = os::read_settings_text((prefix + "901").c_str(), limit);
        close(901);
        EXPECT_EQ(far.bytes, "gamemode 5\n");
    }
}

// A file the program was given on a descriptor, named by it: the file open
// there is read through the descriptor, from its start, and never the file
// the text of /proc's link names (a deleted file's old name with
// " (deleted)" after it, which another file may have).
TEST_F(ReadingBack, AFileGivenOnADescriptorIsReadThroughItNeverByItsLinksText) {
    std::ofstream(top_ / "d", std::ios::binary) << "gamemode 1\n";
    std::ofstream(top_ / "d (deleted)", std::ios::binary) << "gamemode 0\n";
    const int given = open((top_ / "d").c_str(), O_RDONLY);
    ASSERT_GE(given, 0);
    ASSERT_EQ(unlink((top_ / "d").c_str()), 0);
    ASSERT_EQ(lseek(given, 5, SEEK_SET), 5);
    const std::string number = std::to_string(given);
    for (const std::string& name : {"/dev/fd/" + number, "/proc/self/fd/" + number, "/proc/thread-self/fd/" + number,
                                    "/proc/" + std::to_string(getpid()) + "/fd/" + number}) {
        SCOPED_TRACE(name);
        const os::ReadOutcome outcome = os::read_settings_text(name.c_str(), limit);
        EXPECT_TRUE(outcome.read) << "error " << outcome.problem.error;
        EXPECT_EQ(outcome.bytes, "gamemode 1\n");
    }
    EXPECT_EQ(lseek(given, 0, SEEK_CUR), 5) << "the descriptor's offset is left where it was";
    close(given);

    // What is refused by name is refused on a descriptor; one that is not
    // open, or that the program opened itself (close-on-exec, so none it
    // was started with), is none it was given.
    const int device = open("/dev/null", O_RDONLY);
    const int directory = open(top_.path().c_str(), O_RDONLY | O_DIRECTORY);
    const int own = open((top_ / "d (deleted)").c_str(), O_RDONLY | O_CLOEXEC);
    const int unopened = dup(own);
    close(unopened);
    const struct {
        int descriptor;
        Kind kind;
        int error;
    } rows[] = {
        {device, Kind::read_device, 0},
        {directory, Kind::is_directory, 0},
        {own, Kind::call_failed, EBADF},
        {unopened, Kind::call_failed, EBADF},
    };
    for (const auto& row : rows) {
        const std::string name = "/dev/fd/" + std::to_string(row.descriptor);
        SCOPED_TRACE(name);
        ASSERT_GE(row.descriptor, 0);
        const os::ReadOutcome outcome = os::read_settings_text(name.c_str(), limit);
        EXPECT_FALSE(outcome.read);
        EXPECT_EQ(static_cast<int>(outcome.problem.kind), static_cast<int>(row.kind));
        EXPECT_EQ(outcome.problem.error, row.error);
    }
    close(device);
    close(directory);
    close(own);
}

// Standard input that is a device is refused before it is read (some never
// end), but for a terminal, where a file is typed, and /dev/null, which reads
// as empty.
TEST_F(ReadingBack, StandardInputThatIsADeviceIsRefusedUnreadButATerminalOrDevNullIsRead) {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const struct {
        const char* name;
        const char* typed;  // on the terminal, ended by Ctrl-D
        bool read;
    } rows[] = {
        {"/dev/zero", nullptr, false},
        {"/dev/full", nullptr, false},
        {"/dev/urandom", nullptr, false},
        {"/dev/null", nullptr, true},
        {ptsname(terminal), "gamemode 1\n\x04", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int input = open(row.name, O_RDONLY | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(input, 0);
        if (row.typed != nullptr) {
            ASSERT_EQ(write(terminal, row.typed, std::strlen(row.typed)), static_cast<ssize_t>(std::strlen(row.typed)));
        }
        const int saved_input = dup(0);
        ASSERT_GE(saved_input, 0);
        ASSERT_EQ(dup2(input, 0), 0);
        close(input);
        const FaultPlan plan;
        const os::ReadOutcome outcome = os::read_settings_text("-", limit);
        dup2(saved_input, 0);
        close(saved_input);
        EXPECT_EQ(outcome.read, row.read);
        EXPECT_EQ(outcome.bytes, row.typed != nullptr ? "gamemode 1\n" : "");
        if (!row.read) {
            EXPECT_EQ(static_cast<int>(outcome.problem.kind), static_cast<int>(Kind::read_input_device));
            EXPECT_EQ(plan.made(Call::read), 0) << "read before it was refused";
        }
    }
    close(terminal);
}

std::string fifo_path;

void write_and_leave() {
    const int end = open(fifo_path.c_str(), O_WRONLY | O_CLOEXEC);
    if (end < 0 || write(end, "gamemode 2\n", 11) != 11) {
        std::abort();
    }
    close(end);
}

// A FIFO is read as a pipe is, once a writer comes, however late, and to the
// writer's end; past the limit it is refused as standard input is.
TEST_F(ReadingBack, AFifoIsReadAsItComes) {
    struct Row {
        const char* name;
        std::string written;
        bool read;
    };
    const std::vector<Row> rows = {{"a writer that comes late", "gamemode 1\n", true},
                                   {"more than the limit", std::string(limit + 1, 'x'), false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string fifo = (top_ / "fifo").string();
        std::filesystem::remove(fifo);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const pid_t writer = fork();
        if (writer == 0) {
            usleep(500000);  // past the wait that goes untold
            const int end = open(fifo.c_str(), O_WRONLY);
            const bool whole = end >= 0 && write(end, row.written.data(), row.written.size()) ==
                                               static_cast<ssize_t>(row.written.size());
            _exit(whole ? 0 : 1);
        }
        int told = 0;
        const os::ReadOutcome outcome =
            os::read_settings_text(fifo.c_str(), limit, nullptr, os::ReadKinds::files_and_streams, [&] { ++told; });
        int status = 0;
        waitpid(writer, &status, 0);
        EXPECT_EQ(outcome.read, row.read);
        EXPECT_EQ(outcome.bytes, row.read ? row.written : "");
        EXPECT_EQ(told, 1) << "the wait for the writer is told once, before it";
    }
    // A writer that came, wrote and left between the open and the wait: its
    // bytes wait in the FIFO.
    fifo_path = (top_ / "fifo").string();
    const FaultPlan plan({{.call = Call::poll, .nth = 1, .before = write_and_leave}});
    int told = 0;
    const os::ReadOutcome early =
        os::read_settings_text(fifo_path.c_str(), limit, nullptr, os::ReadKinds::files_and_streams, [&] { ++told; });
    EXPECT_TRUE(plan.every_fault_reached());
    EXPECT_TRUE(early.read);
    EXPECT_EQ(early.bytes, "gamemode 2\n");
    EXPECT_EQ(told, 0) << "bytes that are there need no wait";
}

// Another file put at the name, as another program would rename it there.
void other_file_renamed_in() {
    std::ofstream("other", std::ios::binary) << "other";
    if (rename("other", "file5") != 0) {
        std::abort();
    }
}

// The reading's calls with faults put in, on a file of five bytes (a lease
// met: the open that does not wait says EWOULDBLOCK) and on a FIFO whose
// writer comes as the reading waits: what is read, or why not, and how
// often the wait for a lease is announced. The walk looks at the last name
// first, so the look before a lease is waited for is the second.
TEST_F(ReadingBack, EveryCallAroundALeaseAndAFifosWriter) {
    constexpr int lease = EWOULDBLOCK;
    const struct {
        const char* name;
        bool fifo;
        std::vector<Fault> plan;
        const char* bytes;  // nullptr: not read
        int error;          // why not: the call's errno, or 0 when the name kept changing
        std::size_t waits;
    } rows[] = {
        {"a lease: the file looked at is read once it is broken",
         false,
         {{.call = Call::open_for_reading, .nth = 1, .error = lease}},
         "xxxxx",
         0,
         1},
        {"a lease met by every open that does not wait: the file looked at is read",
         false,
         {{.call = Call::open_for_reading, .nth = 0, .times = 0, .error = lease}},
         "xxxxx",
         0,
         1},
        {"without /proc: the name opened again is the file looked at",
         false,
         {{.call = Call::open_for_reading, .nth = 1, .error = lease}, {.call = Call::open_looked_at, .error = ENOENT}},
         "xxxxx",
         0,
         1},
        {"the file looked at cannot be opened again",
         false,
         {{.call = Call::open_for_reading, .nth = 1, .error = lease}, {.call = Call::open_looked_at, .error = EACCES}},
         nullptr,
         EACCES,
         1},
        {"without /proc, another file at the name by then: it is not taken, the open starts again",
         false,
         {{.call = Call::open_for_reading, .nth = 1, .error = lease},
          {.call = Call::open_looked_at, .error = ENOENT, .before = other_file_renamed_in},
          {.call = Call::open_for_reading, .nth = 3, .error = EIO}},
         nullptr,
         EIO,
         1},
        {"what is at the name is no regular file by the look: no wait, the open starts again",
         false,
         {{.call = Call::open_for_reading, .nth = 1, .error = lease},
          {.call = Call::status, .nth = 3, .of = Call::look_at, .kind = S_IFIFO}},
         "xxxxx",
         0,
         0},
        {"a lease at every open and never a regular file by the look: the name kept changing",
         false,
         {{.call = Call::open_for_reading, .nth = 0, .times = 0, .error = lease},
          {.call = Call::status, .nth = 3, .times = 0, .of = Call::look_at, .kind = S_IFIFO}},
         nullptr,
         0,
         0},
        {"a regular file whose flags cannot be read is read as it is",
         false,
         {{.call = Call::get_flags, .nth = 1, .error = EIO}},
         "xxxxx",
         0,
         0},
        {"the wait for a FIFO's writer interrupted: waited for again",
         true,
         {{.call = Call::poll, .nth = 1, .error = EINTR, .before = write_and_leave}},
         "gamemode 2\n",
         0,
         0},
        {"the wait for a FIFO's writer fails",
         true,
         {{.call = Call::poll, .nth = 1, .error = EIO, .before = write_and_leave}},
         nullptr,
         EIO,
         0},
        // The same past the quarter of a second that goes untold.
        {"the told wait for a FIFO's writer interrupted: waited for again",
         true,
         {{.call = Call::poll, .nth = 1, .error = EINTR},
          {.call = Call::poll, .nth = 2, .error = EINTR, .before = write_and_leave}},
         "gamemode 2\n",
         0,
         0},
        {"the told wait for a FIFO's writer fails",
         true,
         {{.call = Call::poll, .nth = 1, .error = EINTR},
          {.call = Call::poll, .nth = 2, .error = EIO, .before = write_and_leave}},
         nullptr,
         EIO,
         0},
        {"a FIFO's flags cannot be read",
         true,
         {{.call = Call::poll, .nth = 1, .before = write_and_leave}, {.call = Call::get_flags, .nth = 1, .error = EIO}},
         nullptr,
         EIO,
         0},
        {"a FIFO's flags cannot be set",
         true,
         {{.call = Call::poll, .nth = 1, .before = write_and_leave}, {.call = Call::set_flags, .nth = 1, .error = EIO}},
         nullptr,
         EIO,
         0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove("file5");
        std::filesystem::remove("fifo");
        if (row.fifo) {
            ASSERT_EQ(mkfifo("fifo", 0600), 0);
        } else {
            file_of(5);
        }
        fifo_path = (top_ / "fifo").string();
        std::vector<long> waits;
        const FaultPlan plan(row.plan);
        const os::ReadOutcome outcome =
            os::read_settings_text(row.fifo ? "fifo" : "file5", limit, [&](long seconds) { waits.push_back(seconds); });
        EXPECT_TRUE(plan.every_fault_reached()) << "a fault of the row met no call";
        EXPECT_EQ(outcome.read, row.bytes != nullptr);
        if (row.bytes != nullptr) {
            EXPECT_EQ(outcome.bytes, row.bytes);
        } else {
            EXPECT_EQ(static_cast<int>(outcome.problem.kind),
                      static_cast<int>(row.error != 0 ? Kind::call_failed : Kind::kept_changing));
            EXPECT_EQ(outcome.problem.error, row.error);
            EXPECT_EQ(outcome.bytes, "");
        }
        EXPECT_EQ(waits.size(), row.waits) << "the wait for a lease is announced once, when one is met";
    }
}

// A file that another program holds a write lease on is read once the
// lease is let go, after the notice of the wait.
TEST_F(ReadingBack, ALeaseIsWaitedForAfterTheNotice) {
    const std::string name = file_of(5);
    const pid_t holder = testing::hold_lease(name, F_WRLCK);
    if (holder < 0) {
        GTEST_SKIP() << "this file system gives no leases";
    }
    std::vector<long> waits;
    const os::ReadOutcome outcome =
        os::read_settings_text(name.c_str(), limit, [&](long seconds) { waits.push_back(seconds); });
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(outcome.read) << outcome.problem.error;
    EXPECT_EQ(outcome.bytes, "xxxxx");
    EXPECT_EQ(waits.size(), 1U) << "the wait is announced once";
}

}  // namespace
}  // namespace qelini
