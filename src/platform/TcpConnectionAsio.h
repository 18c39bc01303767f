// Wraps an accepted Asio socket as a TcpConnection; for TcpListener.cpp only.
#pragma once

#include <asio/ip/tcp.hpp>

#include <memory>

#include "platform/TcpConnection.h"

namespace voxwell::platform {

std::shared_ptr<TcpConnection> makeAsioConnection(asio::ip::tcp::socket socket);

}  // namespace voxwell::platform
