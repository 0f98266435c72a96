#include "platform/sys/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace varnel::sys {

bool write_line(std::FILE* f, std::string_view line) {
  if (!line.empty() && std::fwrite(line.data(), 1, line.size(), f) != line.size()) return false;
  return std::fwrite(kLineEnd, 1, 2, f) == 2;
}

long read_line(std::FILE* f, char* buf, std::size_t max_chars) {
  std::size_t n = 0;
  bool any = false;
  int c;
  int prev = EOF;
  bool cut = false;
  while ((c = std::getc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (n < max_chars)
      buf[n++] = static_cast<char>(c);
    else
      cut = true;
    prev = c;
  }
  if (c == EOF && std::ferror(f)) {
    buf[0] = '\0';
    return -2;
  }
  // A CR just before the LF belongs to the line end; a CR that only happens to be the last
  // byte kept of a longer line is data.
  if (c == '\n' && prev == '\r' && !cut && n > 0) --n;
  buf[n] = '\0';
  if (!any) return -1;
  return static_cast<long>(n);
}

long read_line(std::FILE* f, std::string& out, std::size_t max_chars) {
  std::vector<char> buf(max_chars + 1);
  const long r = read_line(f, buf.data(), max_chars);
  out.assign(buf.data(), r > 0 ? static_cast<std::size_t>(r) : 0);
  return r;
}

bool read_file(const std::string& path, std::string& out, std::size_t max_bytes) {
  out.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char chunk[65536];
  bool ok = true;
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    if (out.size() + got > max_bytes) {
      ok = false;
      break;
    }
    out.append(chunk, got);
  }
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  if (!ok) out.clear();
  return ok;
}

bool rewrite_file(const std::string& path, const std::function<bool(std::FILE*)>& writer) {
  std::string tmpl = path + ".tmpXXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return false;
  // Keep the permissions the old file had, or the usual ones for a new file.
  struct stat st{};
  const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  ::fchmod(fd, mode);
  std::FILE* f = fdopen(fd, "wb");
  if (!f) {
    ::close(fd);
    ::unlink(name.data());
    return false;
  }
  bool ok = writer(f);
  ok = std::fflush(f) == 0 && ok;
  ok = ::fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok) ok = std::rename(name.data(), path.c_str()) == 0;
  if (!ok) ::unlink(name.data());
  return ok;
}

bool rewrite_file(const std::string& path, std::string_view content) {
  return rewrite_file(path, [content](std::FILE* f) {
    return content.empty() || std::fwrite(content.data(), 1, content.size(), f) == content.size();
  });
}

}  // namespace varnel::sys
