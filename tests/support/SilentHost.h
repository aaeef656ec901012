/*
 * Opens a listening socket on a free loopback port and leaves it alone, so the system completes
 * connections while no code here reads or answers them. The constructor does all the work and
 * reports failure through ok(), which a test should check before using url(). The destructor
 * closes the socket.
 */
#pragma once
// A loopback listener that never accepts: connections are made, nothing is ever answered.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace hftest {

class SilentHost {
  public:
    SilentHost() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof addr;
        // The port was left at zero, so bind picks a free one and getsockname writes it back into
        // addr. The chain stops at the first failure, and the address then ends in ":0".
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), size) == 0 &&
              ::listen(fd_, 8) == 0 && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &size) == 0;
        url_ = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    }
    ~SilentHost() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    SilentHost(const SilentHost&) = delete;
    SilentHost& operator=(const SilentHost&) = delete;

    bool ok() const { return ok_; }
    // "http://127.0.0.1:PORT", without a path.
    const std::string& url() const { return url_; }

  private:
    int fd_ = -1;
    bool ok_ = false;
    std::string url_;
};

}  // namespace hftest
