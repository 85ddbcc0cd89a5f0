// Conversations between programs by service and topic, in place of Windows DDE.
//
// A server program listens on a Unix stream socket named "<service>.<topic>" in a private runtime folder:
// $KARVELO_DDE_DIR when set, else $XDG_RUNTIME_DIR/karvelo-dde, else /tmp/karvelo-dde-<uid>. The folder must
// belong to the user and be closed to everyone else (mode 0700); it is created so when missing, and a folder
// that anyone else could reach is refused. Both ends check that the peer runs as the same user.
//
// A conversation carries requests (an item: bytes) and replies (a status and bytes), one at a time. A request
// that gets no reply within its time-out fails with DMLERR_DATAACKTIMEOUT and the conversation goes on: a late
// reply is skipped by the next request, which matches replies to requests by number.
//
// Top-level windows of our programs (a report window that another program may close) are sockets of the same
// folder's "windows" subfolder, named by the window's title; posting WM_CLOSE to one sends it that message.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace karvelo::dde {

// The error codes of the DDE management library, as the callers know them.
enum DdeErrorCode : uint32_t {
  kNoError = 0,
  kAdvAckTimeout = 0x4000,
  kBusy = 0x4001,
  kDataAckTimeout = 0x4002,
  kDllNotInitialized = 0x4003,
  kDllUsage = 0x4004,
  kExecAckTimeout = 0x4005,
  kInvalidParameter = 0x4006,
  kLowMemory = 0x4007,
  kMemoryError = 0x4008,
  kNotProcessed = 0x4009,
  kNoConvEstablished = 0x400A,
  kPokeAckTimeout = 0x400B,
  kPostMsgFailed = 0x400C,
  kReentrancy = 0x400D,
  kServerDied = 0x400E,
  kSysError = 0x400F,
  kUnadvAckTimeout = 0x4010,
  kUnfoundQueueId = 0x4011,
};

constexpr uint32_t kWmClose = 0x0010;

// The runtime folder cannot be made or is not private: the layer cannot start.
class DdeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The private runtime folder, created (0700) when missing. Throws DdeError when it cannot be made or is not
// the user's own private folder.
std::filesystem::path runtimeFolder();

// The socket of a service and topic. Service and topic may not hold "/" or be empty (DdeError).
std::filesystem::path endpoint(std::string_view service, std::string_view topic);

struct Reply {
  uint32_t error = kNoError;  // kNoError, or the code of the failed transaction
  std::string data;           // the reply's bytes; on a failure the server refused, the reason it gave, if any
};

class Conversation {
 public:
  // One connection attempt. Nothing when no server answers (or the answering one runs as another user).
  static std::optional<Conversation> connect(std::string_view service, std::string_view topic);

  Conversation(Conversation&&) noexcept;
  Conversation& operator=(Conversation&&) noexcept;
  ~Conversation();

  // One request, waiting at most timeoutMs for its reply; a reply longer than maxReply bytes is cut there.
  Reply request(std::string_view item, int timeoutMs, size_t maxReply);
  void disconnect();
  bool connected() const { return fd_ >= 0; }

 private:
  explicit Conversation(int fd) : fd_(fd) {}
  int fd_ = -1;
  uint32_t next_ = 1;
  std::string in_;  // bytes received and not yet taken as a reply
};

// Waits up to timeoutMs until a server answers on the service and topic (for programs that start one).
bool waitForServer(std::string_view service, std::string_view topic, int timeoutMs);

// The process of the server that answers on the service and topic now (one connection attempt); nothing when
// none answers. A program that starts a server tells by it that the one answering is its own.
std::optional<pid_t> serverProcess(std::string_view service, std::string_view topic);

// A server's listening end. The handler answers each request (status and bytes); after a reply the server
// asks `done` whether to stop.
class Server {
 public:
  using Handler = std::function<Reply(std::string_view item)>;

  // Listens on the endpoint. A socket left by a server that no longer answers is replaced; one that answers
  // is not (DdeError, as for any other failure).
  Server(std::string_view service, std::string_view topic);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }

  // Accepts a pending client (the listening socket is readable); nothing when it is refused.
  std::optional<int> accept();
  // Answers one request of a client's connection; false when the client has gone (the connection is closed).
  bool serveOne(int client, const Handler& handler);

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

// A window of ours that other programs can find by title and close.
class TopWindow {
 public:
  explicit TopWindow(std::string_view title);  // DdeError when it cannot be made
  ~TopWindow();
  TopWindow(const TopWindow&) = delete;
  TopWindow& operator=(const TopWindow&) = delete;

  int fd() const { return fd_; }
  // Reads the messages of a pending poster (fd() readable); gives the last message posted, if any.
  std::optional<uint32_t> receive();

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

// The window with that title, if one answers (its socket path).
std::optional<std::filesystem::path> findWindow(std::string_view title);
// Posts a message to a window found by findWindow; false when it cannot be delivered.
bool postMessage(const std::filesystem::path& window, uint32_t message);

}  // namespace karvelo::dde
