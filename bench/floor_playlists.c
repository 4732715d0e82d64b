/* The least a rename batch must do for the playlists that follow it, and
 * still never leave a list half written or without its old content: the old
 * content of every playlist in DIR (*.m3u) goes into JOURNAL first, in one
 * write and one fdatasync; then four threads take the lists in turn, and
 * each reads its list, writes the same bytes to a new temporary file beside
 * it, fsyncs that and renames it over the list. No parsing, no lookup, no
 * journal database: only the file work.
 *
 *   floor_playlists DIR JOURNAL
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kThreads = 4, kMostLists = 4096, kMostBytes = 1 << 22 };

static char names[kMostLists][256];
static int count;
static atomic_int next;
static int folder;

static ssize_t read_list(const char *name, char *bytes) {
  const int fd = openat(folder, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const ssize_t got = read(fd, bytes, kMostBytes);
  close(fd);
  return got;
}

static void *rewrite(void *unused) {
  (void)unused;
  char *bytes = malloc(kMostBytes);
  for (int i; (i = atomic_fetch_add(&next, 1)) < count;) {
    const ssize_t got = read_list(names[i], bytes);
    char temporary[300];
    snprintf(temporary, sizeof temporary, "~floor-%d", i);
    const int fd = openat(folder, temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (got < 0 || fd < 0 || write(fd, bytes, (size_t)got) != got || fsync(fd) != 0) exit(1);
    close(fd);
    if (renameat(folder, temporary, folder, names[i]) != 0) exit(1);
  }
  free(bytes);
  return NULL;
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: floor_playlists DIR JOURNAL\n");
    return 2;
  }
  DIR *dir = opendir(argv[1]);
  if (dir == NULL) return 1;
  folder = dirfd(dir);
  for (struct dirent *entry; (entry = readdir(dir)) != NULL && count < kMostLists;) {
    const size_t length = strlen(entry->d_name);
    if (length > 4 && length < 256 && strcmp(entry->d_name + length - 4, ".m3u") == 0) {
      strcpy(names[count++], entry->d_name);
    }
  }
  const int journal = open(argv[2], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  char *bytes = malloc(kMostBytes);
  for (int i = 0; i < count; ++i) {
    const ssize_t got = read_list(names[i], bytes);
    if (journal < 0 || got < 0 || write(journal, bytes, (size_t)got) != got) return 1;
  }
  if (fdatasync(journal) != 0) return 1;
  close(journal);
  free(bytes);
  pthread_t threads[kThreads];
  for (int i = 0; i < kThreads; ++i) pthread_create(&threads[i], NULL, rewrite, NULL);
  for (int i = 0; i < kThreads; ++i) pthread_join(threads[i], NULL);
  closedir(dir);
  fprintf(stderr, "floor_playlists: %d lists rewritten\n", count);
  return 0;
}
