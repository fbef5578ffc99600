// The client certificate files the programs give their network clients
// (mail, FTP, web): trusted roots, certificate and key in the program
// folder, and the key's built-in password.
#pragma once

namespace sv {

inline constexpr const char* kClientRootFile = "svmainroot.pem";
inline constexpr const char* kClientCertFile = "svmain.crt";
inline constexpr const char* kClientKeyFile = "svmain.key";
inline constexpr const char* kClientKeyPassword = "TwelveOakTrees";

}  // namespace sv
