// An HTTP response as the client receives it, in blocks of the sizes a peer may send: the
// first input byte picks the block size, the rest is the response.
#include "shared/net/HttpClient.h"
#include "tests/fuzz/FuzzTarget.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t block = size_t(data[0]) * 17 % 4096 + 1;
    for (CHttpClient::Mode mode : { CHttpClient::Mode::Program, CHttpClient::Mode::Updater }) {
        CHttpClient client(mode);
        client.m_nState = 2; // the request went out; the response is next
        const char* bytes = reinterpret_cast<const char*>(data) + 1;
        size_t left = size - 1;
        while (left > 0) {
            const size_t n = std::min(block, left);
            if (!client.OnRecvData(bytes, int(n)))
                break;
            bytes += n;
            left -= n;
        }
        std::string value;
        client.GetHeaderValue("Content-Type", value);
        client.GetHeaderValue("Set-Cookie", value);
    }
    return 0;
}
