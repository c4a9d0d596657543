#pragma once

// The codes the cloud client's "_result" signals carry first. Any other code is the platform's
// own and comes with the platform's message.
namespace ReplyCode {

// The request did what was asked.
constexpr int Success = 0;
// No reply the client could use: no connection, an HTTP error, a body that is not JSON
// ("网络连接失败", "数据格式错误"); also a request the client refuses to send.
constexpr int Failed = 1;
// No reply in time ("网络超时").
constexpr int Timeout = 2;
// A reply without a usable "code"; for some requests also a body that is not JSON ("数据错误").
constexpr int BadReply = -1;
// The platform no longer knows the session. Requests that check the session log out on it and
// emit no result; the others pass it on.
constexpr int SessionInvalid = -2;

} // namespace ReplyCode
