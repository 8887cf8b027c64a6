/* The second floor for a preset run on an existing qel.ini: a static C
 * program that makes every system call such a run makes when it keeps the
 * old settings, in the same order, and nothing else. Besides the calls of
 * the kept copy (kept_copy_run.c) these are the calls the run's rules need:
 * the standard descriptors looked at before anything is opened, the signals
 * ignored and caught (each looked at first, as one ignored at start stays
 * ignored), the current directory's name for the messages, the walk to
 * qel.ini that follows no link (the directory held, the name looked at
 * before it is opened without waiting), the standard streams' status beside
 * the file's, the file's three locks, the directory listed for killed runs'
 * copies, the stop signals held around the link and the rename, the look at
 * what is left of standard input, and the look at the file and its name at
 * the close. The whole-process benchmark sets qelini beside it. Run it in a
 * scratch directory that holds a qel.ini: it writes qel.ini and qel.ini.old
 * there. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

static const char banner[] =
    "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\nWelcome to the QEL.INI file creator\n\n"
    "qelini, written by the qelini developers\n\n"
    "This will overwrite any QEL.INI file in the current path\n"
    "THIS SHOULD ONLY BE USED ON QEL v0.92 AND ABOVE!!\n\n";
static const char kept_note[] =
    "qelini: the old settings were kept in qel.ini.old in this directory (mv qel.ini.old qel.ini brings them back)\n";
static const char records[] =
    "gamemode 1\nlagpeak 1000\nlagtimeout 30\nlagbare 60\nqelsickremove 1\nlagpent 4\nlagsick 1\n"
    "qelmanageobservers 1\nlaginvisible 1\nlagverbose 0\nlagslag 1\nlagsuicide 1\nnoqelhelp 0\n";

static void stopped(int signal_number) { (void)signal_number; }

static void catch_unless_ignored(int signal_number, const sigset_t* stops) {
    struct sigaction action = {0};
    if (sigaction(signal_number, NULL, &action) != 0 || action.sa_handler == SIG_IGN) {
        return;
    }
    action.sa_handler = stopped;
    action.sa_mask = *stops;
    action.sa_flags = 0;
    sigaction(signal_number, &action, NULL);
}

/* The old bytes: as much room as the file's status gives, and one byte. */
static char* read_old(int directory, size_t* size) {
    const int reader = openat(directory, "qel.ini", O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    if (reader < 0 || fstat(reader, &status) != 0) {
        return NULL;
    }
    char* bytes = malloc((size_t)status.st_size + 1);
    size_t done = 0;
    ssize_t got;
    while (bytes != NULL && done < (size_t)status.st_size + 1 &&
           (got = pread(reader, bytes + done, (size_t)status.st_size + 1 - done, (off_t)done)) > 0) {
        done += (size_t)got;
    }
    close(reader);
    *size = done;
    return bytes;
}

/* The directory's records, read as a run lists them for killed runs'
 * copies. */
static long list_directory(int directory) {
    const int listed = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) {
        return -1;
    }
    char block[2048];
    long total = 0;
    ssize_t got;
    while ((got = getdents64(listed, block, sizeof block)) > 0) {
        total += got;
    }
    close(listed);
    return got < 0 ? -1 : total;
}

int main(void) {
    char input[4096];
    char directory_name[512];
    struct stat status;
    for (int standard = 0; standard < 3; ++standard) {
        if (fcntl(standard, F_GETFD) < 0) {
            return 255;
        }
    }
    struct sigaction ignored = {0};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    sigaction(SIGPIPE, &ignored, NULL);
    sigaction(SIGXFSZ, &ignored, NULL);
    sigset_t stops, before;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGQUIT);
    catch_unless_ignored(SIGHUP, &stops);
    catch_unless_ignored(SIGINT, &stops);
    catch_unless_ignored(SIGTERM, &stops);
    catch_unless_ignored(SIGQUIT, &stops);
    if (write(1, banner, sizeof banner - 1) < 0 || getcwd(directory_name, sizeof directory_name) == NULL) {
        return 1;
    }
    const int start = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (start < 0 || fstat(start, &status) != 0) {
        return 255;
    }
    const int directory = openat(start, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int looked_at = openat(start, "qel.ini", O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (directory < 0 || looked_at < 0 || fstat(looked_at, &status) != 0 || close(looked_at) != 0) {
        return 255;
    }
    const int file = openat(start, "qel.ini", O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0 || fstat(file, &status) != 0) {
        return 255;
    }
    for (int standard = 0; standard < 3; ++standard) {
        fstat(standard, &status);
    }
    const int flags = fcntl(file, F_GETFL);
    struct flock whole = {.l_type = F_WRLCK, .l_whence = SEEK_SET, .l_start = 0, .l_len = 0x7ffffffffffffffd};
    struct flock mark = {.l_type = F_WRLCK, .l_whence = SEEK_SET, .l_start = 0x7ffffffffffffffe, .l_len = 1};
    if (flags < 0 || fcntl(file, F_SETFL, flags & ~O_NONBLOCK) != 0 || flock(file, LOCK_EX | LOCK_NB) != 0 ||
        fcntl(file, F_OFD_SETLK, &whole) != 0 || fcntl(file, F_OFD_SETLK, &mark) != 0 || fstat(file, &status) != 0) {
        return 255;
    }
    if (list_directory(directory) < 0) {
        return 255;
    }
    size_t size = 0;
    char* old = read_old(start, &size);
    const int copy = openat(directory, ".", O_WRONLY | O_NOCTTY | O_TMPFILE | O_CLOEXEC, 0600);
    if (old == NULL || copy < 0 || write(copy, old, size) != (ssize_t)size ||
        (geteuid() == 0 && fchown(copy, status.st_uid, status.st_gid) != 0) || fchmod(copy, 0644) != 0 ||
        fsync(copy) != 0) {
        return 255;
    }
    char temporary[64];
    snprintf(temporary, sizeof temporary, ".qel.ini.old.%ld.0", (long)getpid());
    sigprocmask(SIG_BLOCK, &stops, &before);
    const int linked = linkat(copy, "", directory, temporary, AT_EMPTY_PATH);
    sigprocmask(SIG_SETMASK, &before, NULL);
    if (linked != 0 || close(copy) != 0) {
        return 255;
    }
    sigprocmask(SIG_BLOCK, &stops, &before);
    const int renamed = renameat(directory, temporary, directory, "qel.ini.old");
    sigprocmask(SIG_SETMASK, &before, NULL);
    const int synced = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (renamed != 0 || synced < 0 || fsync(synced) != 0 || close(synced) != 0 || ftruncate(file, 0) != 0 ||
        close(start) != 0 || write(2, kept_note, sizeof kept_note - 1) < 0) {
        return 255;
    }
    ssize_t got;
    while ((got = read(0, input, sizeof input)) > 0) {
        if (input[got - 1] == '\n') {
            break; /* the last answer ends the dialogue, and what follows is looked at */
        }
    }
    const off_t offset = lseek(0, 0, SEEK_CUR);
    if (fstat(0, &status) == 0 && S_ISREG(status.st_mode) && offset >= 0 && pread(0, input, 1, offset) < 0) {
        return 255;
    }
    if (write(file, records, sizeof records - 1) < 0 || fstat(file, &status) != 0 ||
        fstatat(directory, "qel.ini", &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return 255;
    }
    free(old);
    return close(file) == 0 && close(directory) == 0 ? 0 : 255;
}
