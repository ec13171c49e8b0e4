/*
 * Builds a security descriptor for the user running this process. Make reads the user's SID from
 * the process token, puts it into an SDDL string and lets Windows turn that into a descriptor,
 * which the object then owns.
 */
#include "platform/windows/owner_only.h"

#include <sddl.h>

#include <string>
#include <vector>

#include "platform/windows/utf16.h"

namespace zem::platform::windows {

Result<OwnerOnlySecurity> OwnerOnlySecurity::Make() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
    return LastError("open", "the process token");
  DWORD size = 0;
  // This call is expected to fail: it only reports the size needed, which varies with the length
  // of the SID.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buf(size);
  const bool got = GetTokenInformation(token, TokenUser, buf.data(), size, &size);
  CloseHandle(token);
  if (!got) return LastError("read", "the process token");
  wchar_t* sid = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid, &sid)) {
    return LastError("convert", "the user's SID");
  }
  // P: protected, so nothing is inherited from the parent; OICI: files and folders inside inherit it.
  const std::wstring sddl = L"D:P(A;OICI;FA;;;" + std::wstring(sid) + L")";
  LocalFree(sid);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor,
                                                            nullptr)) {
    return LastError("make", "an owner-only security descriptor");
  }
  OwnerOnlySecurity out;
  // Copies of the object share this one descriptor, and the last copy frees it. The pointer in
  // attributes_ owns nothing, so it is valid only as long as a copy lives.
  out.descriptor_ = std::shared_ptr<void>(descriptor, [](void* d) { LocalFree(d); });
  out.attributes_.nLength = sizeof out.attributes_;
  out.attributes_.lpSecurityDescriptor = descriptor;
  out.attributes_.bInheritHandle = FALSE;
  return out;
}

// The result points into the descriptor: callers must not free it or use it after the last copy is
// gone.
PACL OwnerOnlySecurity::dacl() const {
  BOOL present = FALSE, defaulted = FALSE;
  PACL acl = nullptr;
  GetSecurityDescriptorDacl(descriptor_.get(), &present, &acl, &defaulted);
  return acl;
}

}  // namespace zem::platform::windows
