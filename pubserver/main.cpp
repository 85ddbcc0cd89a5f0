// karvelo-pubserver: the stand-in publication application.
//
//   karvelo-pubserver [--no-font-report] PUBLICATION.sla
//
// Opens the publication and answers the publication converter's commands and queries on the service
// "PageMaker", topic "Test" (a socket in the private runtime folder, see dde.h) until it is told "Exit". A
// signal (SIGTERM, SIGINT), or a converter that goes away in the middle of its conversation (stopped or
// killed), ends it without writing what was saved: the output keeps what it had before (see pub_session.h).
// Exit status: 0 after "Exit", 3 when the publication cannot be read (the reason on stderr), 1 otherwise. When the publication names fonts that are not installed it lists them on stderr and
// opens its font-matching report, a window titled "PANOSE Font Matching Results" that another program may
// close; --no-font-report leaves the report closed.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <set>
#include <vector>

#include "dde.h"
#include "pub_session.h"

namespace {

// The exit status of a publication that cannot be read (1 is any other failure).
constexpr int kUnreadablePublication = 3;

volatile sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

}  // namespace

int main(int argc, char** argv) {
  bool report = true, usable = true;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-font-report") == 0) report = false;
    else if (!file && argv[i][0] != '-') file = argv[i];
    else usable = false;
  }
  if (!file || !usable) {
    std::cerr << "usage: karvelo-pubserver [--no-font-report] PUBLICATION.sla\n";
    return 2;
  }
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<karvelo::pub::PubSession> opened;
  try {
    opened = std::make_unique<karvelo::pub::PubSession>(file);
  } catch (const std::exception& e) {
    // A publication that cannot be read is not the application's failure: the starter tells it by the status.
    std::cerr << "karvelo-pubserver: " << e.what() << "\n";
    return kUnreadablePublication;
  }
  try {
    karvelo::pub::PubSession& session = *opened;
    // The report is up before the server answers, as the application shows it while it opens the publication.
    std::unique_ptr<karvelo::dde::TopWindow> reportWindow;
    if (report) {
      auto missing = karvelo::pub::missingFonts(*session.document());
      if (!missing.empty()) {
        std::cerr << "karvelo-pubserver: fonts not installed (shown in a substitute):";
        for (const auto& f : missing) std::cerr << " \"" << f << "\"";
        std::cerr << "\n";
        reportWindow = std::make_unique<karvelo::dde::TopWindow>("PANOSE Font Matching Results");
      }
    }
    karvelo::dde::Server server("PageMaker", "Test");
    std::vector<int> clients;
    std::set<int> talking;  // clients that have sent a request: a conversation, not a look to see who answers
    bool abandoned = false;
    while (!session.exitRequested() && !stopRequested && !abandoned) {
      std::vector<pollfd> fds{{server.fd(), POLLIN, 0}};
      if (reportWindow) fds.push_back({reportWindow->fd(), POLLIN, 0});
      for (int c : clients) fds.push_back({c, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), -1) < 0) {
        if (errno == EINTR) continue;
        throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
      }
      size_t k = 0;
      std::vector<int> still;
      if (fds[k++].revents & POLLIN)
        if (auto c = server.accept()) still.push_back(*c);
      if (reportWindow && (fds[k++].revents & POLLIN)) {
        if (reportWindow->receive() == karvelo::dde::kWmClose) reportWindow.reset();
      }
      for (; k < fds.size(); ++k) {
        const int c = fds[k].fd;
        if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) {
          still.push_back(c);
          continue;
        }
        bool asked = false;
        if (server.serveOne(c, [&](std::string_view item) {
              asked = true;
              return session.handle(item);
            })) {
          still.push_back(c);
          if (asked) talking.insert(c);
        } else if (talking.erase(c) && !session.exitRequested()) {
          abandoned = true;
        }
      }
      clients = std::move(still);
    }
    for (int c : clients) ::close(c);
    if (abandoned) {
      std::cerr << "karvelo-pubserver: the converter left before the end of its work: nothing was saved\n";
      return 1;
    }
    if (session.exitRequested() && !session.saveFailure().empty()) {
      std::cerr << "karvelo-pubserver: " << session.saveFailure() << "\n";
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << "karvelo-pubserver: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
