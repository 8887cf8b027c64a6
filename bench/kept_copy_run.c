/* The floor for a preset run on an existing qel.ini: a static C program that
 * makes the system calls such a run needs when it keeps the old settings,
 * and nothing else: the banner written, qel.ini opened and locked, its bytes
 * read, the copy created without a name, written, given the owner and mode,
 * synced, linked in and renamed over qel.ini.old, the directory synced,
 * qel.ini emptied, standard input read, the records written in one write,
 * the file closed. The whole-process benchmark sets qelini beside it. Run it
 * in a scratch directory that holds a qel.ini: it writes qel.ini and
 * qel.ini.old there. */
#define _GNU_SOURCE
#include <fcntl.h>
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
static const char records[] =
    "gamemode 1\nlagpeak 1000\nlagtimeout 30\nlagbare 60\nqelsickremove 1\nlagpent 4\nlagsick 1\n"
    "qelmanageobservers 1\nlaginvisible 1\nlagverbose 0\nlagslag 1\nlagsuicide 1\nnoqelhelp 0\n";

/* The old bytes: as much room as the file's status gives, and one byte. */
static char* read_old(int directory, size_t* size) {
    const int reader = openat(directory, "qel.ini", O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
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

int main(void) {
    char input[4096];
    if (write(1, banner, sizeof banner - 1) < 0) {
        return 1;
    }
    const int directory = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int file = openat(directory, "qel.ini", O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (directory < 0 || file < 0 || flock(file, LOCK_EX | LOCK_NB) != 0) {
        return 255;
    }
    size_t size = 0;
    char* old = read_old(directory, &size);
    const int copy = openat(directory, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
    if (old == NULL || copy < 0 || write(copy, old, size) != (ssize_t)size || fchown(copy, geteuid(), getegid()) != 0 ||
        fchmod(copy, 0644) != 0 || fsync(copy) != 0) {
        return 255;
    }
    char temporary[64];
    snprintf(temporary, sizeof temporary, ".qel.ini.old.%ld.0", (long)getpid());
    if (linkat(copy, "", directory, temporary, AT_EMPTY_PATH) != 0 || close(copy) != 0 ||
        renameat(directory, temporary, directory, "qel.ini.old") != 0) {
        return 255;
    }
    const int synced = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (synced < 0 || fsync(synced) != 0 || close(synced) != 0 || ftruncate(file, 0) != 0) {
        return 255;
    }
    while (read(0, input, sizeof input) > 0) {
    }
    if (write(file, records, sizeof records - 1) < 0) {
        return 255;
    }
    free(old);
    return close(file) == 0 ? 0 : 255;
}
