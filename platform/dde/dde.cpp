/*
 * Carries numbered requests with their replies, and single 32-bit messages, between processes of
 * one user over Unix stream sockets. A server or window binds a socket file in a private folder,
 * and a client finds it by building the same path from the same names. Both ends compare the
 * peer's user with their own before any data passes. A conversation keeps one connection for many
 * requests and matches replies by number, while a posted message uses a connection of its own.
 */
#include "dde.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace karvelo::dde {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kMaxRequest = 1u << 20;  // a request longer than this ends the conversation
// Checked against the length in a reply's header, before the client buffers the body.
constexpr uint32_t kMaxReply = 1u << 24;

// Appends the lowest byte first, whatever the machine's own order: 258 (0x102) goes out as 02 01
// 00 00.
void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint32_t get32(const char* p) {
  uint32_t v = 0;
  // The cast to unsigned char matters: where char is signed, a byte of 0x80 or more would extend
  // its sign over the higher bytes.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // A send may take part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished peer into
    // an error return instead of a SIGPIPE, which by default ends the process.
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Reads exactly `size` bytes, blocking.
bool readAll(int fd, char* out, size_t size) {
  while (size > 0) {
    ssize_t n = ::recv(fd, out, size, 0);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the peer closed; a stream that ends partway counts as a failure, with `out`
    // partly filled.
    if (n <= 0) return false;
    out += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool samePeerUser(int fd) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::geteuid();
}

sockaddr_un address(const fs::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string s = path.string();
  // The limit leaves room for the closing zero that the copy below includes.
  if (s.size() >= sizeof addr.sun_path) throw DdeError("the socket path is too long: " + s);
  std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
  return addr;
}

// A connected stream socket to the path, or -1.
int connectTo(const fs::path& path) {
  sockaddr_un addr;
  try {
    addr = address(path);
  } catch (const DdeError&) {
    return -1;
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || !samePeerUser(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Checks that the folder is the user's own and closed to others, creating it (0700) when missing.
void ensurePrivateFolder(const fs::path& folder) {
  // mkdir makes one level, so the parent must exist already. An existing entry is accepted here
  // and judged by the checks below.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw DdeError("cannot create " + folder.string() + ": " + std::strerror(errno));
  struct stat st {};
  // lstat does not follow a symbolic link, so a link at this path fails the folder test even when
  // it points to a folder.
  if (::lstat(folder.c_str(), &st) != 0) throw DdeError("cannot read " + folder.string());
  if (!S_ISDIR(st.st_mode)) throw DdeError(folder.string() + " is not a folder");
  if (st.st_uid != ::geteuid()) throw DdeError(folder.string() + " belongs to another user");
  // Any group or other bit refuses the folder: 0750 & 077 leaves 050, while 0700 leaves 0.
  if ((st.st_mode & 077) != 0) throw DdeError(folder.string() + " is open to other users");
}

// A listening socket at the path; a dead socket left there is replaced, a live one or any other file is not.
int listenAt(const fs::path& path) {
  sockaddr_un addr = address(path);
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) throw DdeError(path.string() + " exists and is not a socket");
    int probe = connectTo(path);
    if (probe >= 0) {
      ::close(probe);
      throw DdeError("another server answers on " + path.string());
    }
    ::unlink(path.c_str());
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw DdeError("cannot create a socket");
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
    // The text is taken before close, which may change errno.
    const std::string why = std::strerror(errno);
    ::close(fd);
    throw DdeError("cannot listen on " + path.string() + ": " + why);
  }
  return fd;
}

// Keeps letters, digits, '-' and '_' and writes other bytes as %XX, so "My App" becomes
// "My%20App". As '%' is itself escaped (%25), two titles cannot share a name, and a '/' in a title
// cannot lead to another folder.
std::string windowFileName(std::string_view title) {
  static const char hex[] = "0123456789ABCDEF";
  std::string name;
  for (unsigned char c : title) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      name.push_back(static_cast<char>(c));
    } else {
      name.push_back('%');
      name.push_back(hex[c >> 4]);
      name.push_back(hex[c & 15]);
    }
  }
  return name;
}

fs::path windowsFolder() {
  fs::path folder = runtimeFolder() / "windows";
  ensurePrivateFolder(folder);
  return folder;
}

}  // namespace

// A variable that is set but empty counts as unset. The folder is created or checked on each call,
// so callers may get a DdeError from here.
fs::path runtimeFolder() {
  fs::path folder;
  if (const char* dir = std::getenv("KARVELO_DDE_DIR"); dir && *dir) {
    folder = dir;
  } else if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
    folder = fs::path(xdg) / "karvelo-dde";
  } else {
    folder = fs::path("/tmp") / ("karvelo-dde-" + std::to_string(::geteuid()));
  }
  ensurePrivateFolder(folder);
  return folder;
}

fs::path endpoint(std::string_view service, std::string_view topic) {
  // A '/' would point into another folder, and a zero byte would cut the path short when it is
  // passed as a C string.
  auto bad = [](std::string_view s) { return s.empty() || s.find('/') != s.npos || s.find('\0') != s.npos; };
  if (bad(service) || bad(topic)) throw DdeError("a service or topic name must be a plain, non-empty name");
  return runtimeFolder() / (std::string(service) + "." + std::string(topic));
}

// An unusable name or folder throws; a server that does not answer gives nullopt.
std::optional<Conversation> Conversation::connect(std::string_view service, std::string_view topic) {
  int fd = connectTo(endpoint(service, topic));
  if (fd < 0) return std::nullopt;
  return Conversation(fd);
}

// The counter and the buffered bytes move with the descriptor, because late replies to earlier
// numbers may still arrive on it. The source is left at -1 so that its destructor does not close
// the socket.
Conversation::Conversation(Conversation&& o) noexcept : fd_(o.fd_), next_(o.next_), in_(std::move(o.in_)) {
  o.fd_ = -1;
}
Conversation& Conversation::operator=(Conversation&& o) noexcept {
  if (this != &o) {
    disconnect();
    fd_ = o.fd_;
    next_ = o.next_;
    in_ = std::move(o.in_);
    o.fd_ = -1;
  }
  return *this;
}
Conversation::~Conversation() { disconnect(); }

void Conversation::disconnect() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  in_.clear();
}

Reply Conversation::request(std::string_view item, int timeoutMs, size_t maxReply) {
  if (fd_ < 0) return {kNoConvEstablished, {}};
  if (item.size() > kMaxRequest) return {kInvalidParameter, {}};
  // The number is used up even if the request times out, which is how its late reply is told
  // apart.
  const uint32_t seq = next_++;
  std::string frame;
  put32(frame, seq);
  put32(frame, static_cast<uint32_t>(item.size()));
  frame.append(item);
  if (!writeAll(fd_, frame)) {
    disconnect();
    return {kServerDied, {}};
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  // Frames are taken from what has arrived; bytes of a frame that is not complete yet stay for later, so a
  // reply that comes after its request timed out is read whole and skipped by number.
  for (;;) {
    // A reply frame is 12 header bytes (number, status, length) and then the body.
    while (in_.size() >= 12) {
      const uint32_t replySeq = get32(in_.data()), status = get32(in_.data() + 4), length = get32(in_.data() + 8);
      if (length > kMaxReply) {
        disconnect();
        return {kSysError, {}};
      }
      // With a length of 5 the frame takes 17 bytes; if 15 have arrived, they stay in the buffer
      // until the rest comes.
      if (in_.size() < 12 + static_cast<size_t>(length)) break;
      std::string body = in_.substr(12, length);
      in_.erase(0, 12 + static_cast<size_t>(length));
      // If request 7 timed out, request 8 may meet reply 7 first; it is dropped and the search
      // goes on.
      if (replySeq != seq) continue;
      // The whole frame has left the buffer by now, so cutting the body does not disturb the next
      // frame.
      if (body.size() > maxReply) body.resize(maxReply);
      return {status, std::move(body)};
    }
    // The deadline is fixed once, so replies arriving in pieces do not extend the wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return {kDataAckTimeout, {}};
    pollfd p{fd_, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) return {kDataAckTimeout, {}};
    char chunk[65536];
    ssize_t n = r > 0 ? ::recv(fd_, chunk, sizeof chunk, 0) : -1;
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      disconnect();
      return {kServerDied, {}};
    }
    in_.append(chunk, static_cast<size_t>(n));
  }
}

// Tries at least once, even with a timeout of 0. Each successful try is a real connection closed
// at once, which the server sees as a client that leaves without a request.
bool waitForServer(std::string_view service, std::string_view topic, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  do {
    if (Conversation::connect(service, topic)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

std::optional<pid_t> serverProcess(std::string_view service, std::string_view topic) {
  const int fd = connectTo(endpoint(service, topic));
  if (fd < 0) return std::nullopt;
  struct ucred cred {};
  socklen_t len = sizeof cred;
  // For a Unix socket the system reports the process that called listen, so no request needs to be
  // sent.
  const bool known = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0;
  ::close(fd);
  if (!known) return std::nullopt;
  return cred.pid;
}

// If listening fails the constructor throws and the destructor does not run, so the socket file of
// a server already answering there stays.
Server::Server(std::string_view service, std::string_view topic) : path_(endpoint(service, topic)) {
  fd_ = listenAt(path_);
}

Server::~Server() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
}

// Waits for a client; nullopt covers both a failed accept and a peer of another user. The caller
// owns the descriptor returned.
std::optional<int> Server::accept() {
  int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (c < 0) return std::nullopt;
  if (!samePeerUser(c)) {
    ::close(c);
    return std::nullopt;
  }
  return c;
}

// Handles one request. After true the client is still open for the next one; after false it has
// been closed here, and the caller must not close it again.
bool Server::serveOne(int client, const Handler& handler) {
  char head[8];
  if (!readAll(client, head, sizeof head)) {
    ::close(client);
    return false;
  }
  const uint32_t seq = get32(head), length = get32(head + 4);
  std::string item;
  // Tested before the resize, so a length sent by the client cannot force a huge allocation.
  if (length > kMaxRequest) {
    ::close(client);
    return false;
  }
  item.resize(length);
  if (length && !readAll(client, item.data(), length)) {
    ::close(client);
    return false;
  }
  Reply reply = handler(item);
  std::string frame;
  // The request's number is sent back unchanged, as the client matches replies by it.
  put32(frame, seq);
  put32(frame, reply.error);
  put32(frame, static_cast<uint32_t>(reply.data.size()));
  frame += reply.data;
  if (!writeAll(client, frame)) {
    ::close(client);
    return false;
  }
  return true;
}

TopWindow::TopWindow(std::string_view title) : path_(windowsFolder() / windowFileName(title)) {
  fd_ = listenAt(path_);
}

TopWindow::~TopWindow() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
}

// Takes one connection and at most one message from it. A connection that closes without four
// bytes, such as the probe made by findWindow, gives nullopt, so nullopt does not mean the window
// is finished.
std::optional<uint32_t> TopWindow::receive() {
  int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (c < 0) return std::nullopt;
  std::optional<uint32_t> message;
  char bytes[4];
  if (samePeerUser(c) && readAll(c, bytes, sizeof bytes)) message = get32(bytes);
  ::close(c);
  return message;
}

// The path returned serves as the window's handle for postMessage. It shows that something
// answered at that moment; the window may be gone later.
std::optional<fs::path> findWindow(std::string_view title) {
  fs::path path;
  try {
    path = windowsFolder() / windowFileName(title);
  } catch (const DdeError&) {
    return std::nullopt;
  }
  int fd = connectTo(path);
  if (fd < 0) return std::nullopt;
  ::close(fd);
  return path;
}

// True means the bytes were handed to the socket, not that the window has received them.
bool postMessage(const fs::path& window, uint32_t message) {
  int fd = connectTo(window);
  if (fd < 0) return false;
  std::string bytes;
  put32(bytes, message);
  bool ok = writeAll(fd, bytes);
  ::close(fd);
  return ok;
}

}  // namespace karvelo::dde
