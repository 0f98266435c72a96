// Preloaded into the program by the start test. As the program ends, it tells on stderr how
// the program's first steps left the process: its umask as the kernel shows it, the
// variables that name its home, and the mode of a folder it makes where the test asks, as Qt
// makes its own (~/.config: 0777 less the umask).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

static const char* shown(const char* name) {
  const char* value = getenv(name);
  return value ? value : "(unset)";
}

static void report(void) {
  char umask_text[16] = "none";
  FILE* status = fopen("/proc/self/status", "r");
  if (status) {
    char line[256];
    while (fgets(line, sizeof line, status))
      if (strncmp(line, "Umask:\t", 7) == 0 && sscanf(line + 7, "%15s", umask_text) == 1) break;
    fclose(status);
  }
  char made[16] = "none";
  const char* folder = getenv("VARNEL_PROBE_MAKE");
  struct stat st;
  if (folder && mkdir(folder, 0777) == 0 && stat(folder, &st) == 0)
    snprintf(made, sizeof made, "%04o", (unsigned)(st.st_mode & 07777));
  fprintf(stderr, "probe umask=%s made=%s HOME=%s XDG_CONFIG_HOME=%s\n", umask_text, made, shown("HOME"),
          shown("XDG_CONFIG_HOME"));
}

__attribute__((constructor)) static void start(void) { atexit(report); }
