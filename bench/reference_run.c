/* The floor for a preset run's start cost: a static C program that makes the
 * system calls such a run needs and nothing else: the banner written, the
 * settings file opened, standard input read, the records written in one
 * write, the file closed. The whole-process benchmark sets qelini beside it.
 * Run it in a scratch directory: it writes qel.ini there. */
#include <fcntl.h>
#include <unistd.h>

static const char banner[] =
    "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\nWelcome to the QEL.INI file creator\n\n"
    "qelini, written by the qelini developers\n\n"
    "This will overwrite any QEL.INI file in the current path\n"
    "THIS SHOULD ONLY BE USED ON QEL v0.92 AND ABOVE!!\n\n";
static const char records[] =
    "gamemode 1\nlagpeak 1000\nlagtimeout 30\nlagbare 60\nqelsickremove 1\nlagpent 4\nlagsick 1\n"
    "qelmanageobservers 1\nlaginvisible 1\nlagverbose 0\nlagslag 1\nlagsuicide 1\nnoqelhelp 0\n";

int main(void) {
    char input[4096];
    if (write(1, banner, sizeof banner - 1) < 0) {
        return 1;
    }
    const int file = open("qel.ini", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) {
        return 255;
    }
    while (read(0, input, sizeof input) > 0) {
    }
    if (write(file, records, sizeof records - 1) < 0) {
        return 255;
    }
    return close(file) == 0 ? 0 : 255;
}
