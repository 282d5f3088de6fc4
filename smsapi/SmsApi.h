#pragma once
// The SMS gateway library SMSAPI.so: four C functions, looked up by name. Texts are GBK.
//
//   handle = SmsApiOpen(server address, user name, password)   0: cannot be opened
//   result = SmsApiSend(handle, mobile number, message text, 0) 1: sent, 0 or less: not
//   text   = SmsApiGetError(handle)   why the last call on the handle failed
//   SmsApiClose(handle)
//
// The server address is the sendsms address of the firm's Kannel gateway (its smsbox),
// "http://host:13013/cgi-bin/sendsms" or https. The text returned by SmsApiGetError stays
// valid until the next call on that handle.

#ifdef __cplusplus
extern "C" {
#endif

typedef int (*SmsApiOpenFn)(const char* server, const char* user, const char* password);
typedef int (*SmsApiSendFn)(int handle, const char* mobile, const char* text, int reserved);
typedef const char* (*SmsApiGetErrorFn)(int handle);
typedef void (*SmsApiCloseFn)(int handle);

#ifdef __cplusplus
}
#endif

#define SMSAPI_LIBRARY "SMSAPI.so"
#define SMSAPI_OPEN "SmsApiOpen"
#define SMSAPI_SEND "SmsApiSend"
#define SMSAPI_GET_ERROR "SmsApiGetError"
#define SMSAPI_CLOSE "SmsApiClose"
