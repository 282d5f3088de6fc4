#pragma once
// The links that reach a customer or contact through programs outside the system: QQ web
// chat, mail, the two instant-messaging clients and the customer's home page. The link
// texts are plain functions (tested without windows); the Open functions hand them to the
// desktop. Every value taken from a record is percent-encoded, so a "&", "#" or "?" in the
// data cannot add or change a parameter; home pages open only as http or https.

#include <string>

class CWnd;

namespace contactlinks {

// "http://" + host + "/msgrd?V=1&Uin=" + QQ + "&Site=" + name + "&Menu=yes"; empty when
// no host is set.
std::string QQChatLink(const std::string& host, const std::string& qq, const std::string& name);
// "mailto:" + address + "?Body=" + (greeting name + "你好!"), both encoded.
std::string MailLink(const std::string& address, const std::string& greetingName);
// By the kind of account: "淘宝旺旺" and "贸易通" have a link; any other kind gives empty.
std::string OnlineChatLink(const std::string& kind, const std::string& account, const std::string& name);
// The home page as an http or https link ("www.x.cn" gets "http://", blanks inside are
// percent-encoded); empty for an empty text or another scheme.
std::string HomepageLink(const std::string& homepage);

// The QQ web-chat host (and port): "httpclient.ini" [QQChat] Host; empty when unset or
// when it holds more than a host and port.
std::string QQChatHost();

// Open the links; the owner carries the one message these commands show,
// "此联系方式未定义应用程序". A link the desktop cannot open fails silently.
void OpenQQChat(CWnd* pOwner, const std::string& qq, const std::string& name);
void OpenMail(const std::string& address, const std::string& greetingName);
void OpenOnlineChat(
    CWnd* pOwner, const std::string& kind, const std::string& account, const std::string& name);
void OpenHomepage(const std::string& homepage);

} // namespace contactlinks
