// Counters of the network namespace a test or benchmark runs in (tools/private-network: loopback
// only, so every packet counted is between this machine's programs and its fake cameras).
//   UdpDatagramsSent: every UDP datagram sent in the namespace (a control round trip, GVCP
//     request and answer, is two; a stream's packets count too);
//   LoopbackBytesSent: the bytes sent on `lo`, headers included.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace Corvane2Test {

inline long long UdpDatagramsSent()
{
    std::ifstream snmp("/proc/net/snmp");
    std::string header, values;
    while (std::getline(snmp, header) && std::getline(snmp, values)) {
        if (header.rfind("Udp:", 0) != 0)
            continue;
        std::istringstream names(header), numbers(values);
        std::string name, number;
        while (names >> name && numbers >> number)
            if (name == "OutDatagrams")
                return std::atoll(number.c_str());
    }
    return 0;
}

inline long long LoopbackBytesSent()
{
    // "  lo: rx_bytes rx_packets ... (8 receive fields) tx_bytes ..."
    std::ifstream dev("/proc/net/dev");
    std::string line;
    while (std::getline(dev, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::istringstream name(line.substr(0, colon));
        std::string interface;
        name >> interface;
        if (interface != "lo")
            continue;
        std::istringstream fields(line.substr(colon + 1));
        long long value = 0;
        for (int i = 0; i < 9 && (fields >> value); ++i) {
        }
        return value;
    }
    return 0;
}

} // namespace Corvane2Test
