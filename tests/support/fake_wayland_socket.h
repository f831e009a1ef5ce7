#pragma once
// A socket where a Wayland display's lies, served by a thread of the test's own in one of the
// ways a server there may answer a client that asks for the display's globals; and a folder for
// such sockets whose path a socket's address can hold, however deep the temporary folder is.
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

// A folder of the test's own (mode 0700) for sockets: beside the given one where its path is
// short enough, otherwise a fresh one in /tmp. Removed with what it holds.
class cSocketFolder {
 public:
  explicit cSocketFolder(const std::string& beside) {
    std::string folder = beside + "/sockets";
    if (folder.size() + sizeof("/wayland-socket-name") > 100) {
      char made[] = "/tmp/tw_sockets_XXXXXX";
      if (mkdtemp(made)) m_Path = made;
    } else if (std::filesystem::create_directory(folder)) {
      std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
      m_Path = folder;
    }
  }
  ~cSocketFolder() {
    std::error_code ignored;
    if (!m_Path.empty()) std::filesystem::remove_all(m_Path, ignored);
  }
  cSocketFolder(const cSocketFolder&) = delete;
  cSocketFolder& operator=(const cSocketFolder&) = delete;
  // Empty where none could be made.
  const std::string& Path() const { return m_Path; }

 private:
  std::string m_Path;
};

class cFakeWaylandSocket {
 public:
  enum class eServer {
    kCompositor,  // announces a compositor and a seat, as a Wayland compositor does
    kNoSeat,      // announces a compositor alone
    kGarbage,     // answers with bytes of another protocol
    kSilent,      // takes connections and reads, never answers
    kHangsUp,     // takes a connection and closes it at once
  };

  // Serves the socket made at path (one there already is replaced).
  cFakeWaylandSocket(const std::string& path, eServer server) : m_Path(path), m_Server(server) {
    ::unlink(path.c_str());
    m_Listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (m_Listener < 0 || path.size() >= sizeof address.sun_path || ::pipe(m_Stop) != 0) return;
    std::memcpy(address.sun_path, path.data(), path.size());
    if (::bind(m_Listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_Listener, 16) != 0)
      return;
    m_bServing = true;
    m_Thread = std::thread([this] { Serve(); });
  }
  // Stops serving; the socket's file stays where keepFile (as where its server was killed).
  void Stop(bool keepFile = false) {
    if (m_Thread.joinable()) {
      const char stop = 1;
      [[maybe_unused]] const ssize_t woken = ::write(m_Stop[1], &stop, 1);
      m_Thread.join();
    }
    for (int* fd : {&m_Listener, &m_Stop[0], &m_Stop[1]}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
    if (!keepFile && !m_Path.empty()) ::unlink(m_Path.c_str());
    m_Path.clear();
  }
  ~cFakeWaylandSocket() { Stop(); }
  cFakeWaylandSocket(const cFakeWaylandSocket&) = delete;
  cFakeWaylandSocket& operator=(const cFakeWaylandSocket&) = delete;

  // True where the socket was made and is served.
  bool Serving() const { return m_bServing; }
  // The connections that asked something.
  int Questions() const { return m_nQuestions; }

 private:
  static void Put(std::vector<std::uint8_t>& out, std::uint32_t word) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&word);
    out.insert(out.end(), bytes, bytes + sizeof word);
  }
  // registry.global(name, interface, version), to the registry the client made (object 2).
  static void Global(std::vector<std::uint8_t>& out, std::uint32_t name, const char* interface) {
    const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(interface) + 1);
    const std::uint32_t padded = (length + 3) & ~3u;
    Put(out, 2);
    Put(out, ((20 + padded) << 16) | 0);
    Put(out, name);
    Put(out, length);
    out.insert(out.end(), interface, interface + length);
    out.insert(out.end(), padded - length, 0);
    Put(out, 1);
  }
  std::vector<std::uint8_t> Answer() const {
    std::vector<std::uint8_t> out;
    if (m_Server == eServer::kGarbage) {
      const char text[] = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
      out.assign(text, text + sizeof text - 1);
      return out;
    }
    Global(out, 1, "wl_shm");
    Global(out, 2, "wl_compositor");
    if (m_Server == eServer::kCompositor) Global(out, 3, "wl_seat");
    Put(out, 3);  // callback.done(serial), to the callback the client made (object 3)
    Put(out, (12u << 16) | 0);
    Put(out, 1);
    return out;
  }
  void Serve() {
    std::vector<pollfd> watched{{m_Stop[0], POLLIN, 0}, {m_Listener, POLLIN, 0}};
    std::vector<bool> asked(2, true);
    for (;;) {
      if (::poll(watched.data(), watched.size(), -1) < 0) continue;
      if (watched[0].revents) break;
      if (watched[1].revents & POLLIN) {
        const int client = ::accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0 && m_Server == eServer::kHangsUp) {
          ::close(client);
        } else if (client >= 0) {
          watched.push_back({client, POLLIN, 0});
          asked.push_back(false);
        }
      }
      for (std::size_t i = 2; i < watched.size(); ++i) {
        if (!watched[i].revents) continue;
        char bytes[256];
        const ssize_t got = ::read(watched[i].fd, bytes, sizeof bytes);
        if (got <= 0) {
          ::close(watched[i].fd);
          watched[i].fd = -1;  // no longer watched
          continue;
        }
        if (asked[i]) continue;
        asked[i] = true;
        ++m_nQuestions;
        if (m_Server == eServer::kSilent) continue;
        const std::vector<std::uint8_t> answer = Answer();
        [[maybe_unused]] const ssize_t sent =
            ::send(watched[i].fd, answer.data(), answer.size(), MSG_NOSIGNAL);
      }
    }
    for (std::size_t i = 2; i < watched.size(); ++i)
      if (watched[i].fd >= 0) ::close(watched[i].fd);
  }

  std::string m_Path;
  eServer m_Server;
  int m_Listener = -1;
  int m_Stop[2] = {-1, -1};
  bool m_bServing = false;
  std::atomic<int> m_nQuestions{0};
  std::thread m_Thread;
};
