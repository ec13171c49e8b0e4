/*
 * Stores secrets as generic credentials in Windows Credential Manager. Get, Set and Delete derive
 * the same target name from service and account, so they meet at one entry. A missing entry is a
 * normal result, while other failures carry the operation and target. The factory at the end wraps
 * this backend in the fallback.
 */
#include "platform/windows/secret_credman.h"

// windows.h first: the other Windows headers need its types.
#include <windows.h>

#include <wincred.h>

#include "platform/secret_fallback_backend.h"
#include "platform/windows/utf16.h"

namespace zem::platform::windows {
namespace {

// Only a missing logon session changes the error's kind, because that is what tells the fallback
// the store cannot be reached. The secret itself never enters the message.
Error credentialError(std::string_view op, std::string_view target, DWORD code) {
  Error err = ErrorFromCode(op, target, code);
  if (code == ERROR_NO_SUCH_LOGON_SESSION) err.kind = ErrorKind::Network;
  return err;
}

}  // namespace

Result<std::optional<std::string>> CredentialManagerBackend::Get(std::string_view service,
                                                                 std::string_view account) {
  const std::string target = accounts::SecretTargetName(service, account);
  PCREDENTIALW cred = nullptr;
  if (!CredReadW(Widen(target).c_str(), CRED_TYPE_GENERIC, 0, &cred)) {
    const DWORD code = GetLastError();
    if (code == ERROR_NOT_FOUND) return std::optional<std::string>();
    return credentialError("read credential", target, code);
  }
  // The blob is raw bytes without a terminator, so its stored size sets the length. It must be
  // copied before CredFree releases it.
  std::string secret(reinterpret_cast<const char*>(cred->CredentialBlob), cred->CredentialBlobSize);
  CredFree(cred);
  return std::optional<std::string>(std::move(secret));
}

Status CredentialManagerBackend::Set(std::string_view service, std::string_view account,
                                     std::string_view secret) {
  const std::string target = accounts::SecretTargetName(service, account);
  // Exactly 2560 bytes still fit; 2561 are refused. The result of the removal is ignored, since
  // the caller gets the size error either way.
  if (secret.size() > kMaxSecretBytes) {
    (void)Delete(service, account);
    return Error::Failed("write credential " + target + ": the secret is " + std::to_string(secret.size()) +
                         " bytes; Credential Manager holds at most " + std::to_string(kMaxSecretBytes));
  }
  // CREDENTIALW takes writable pointers and copies nothing, so both strings need to be named
  // variables that outlive the CredWriteW call.
  std::wstring wideTarget = Widen(target);
  std::wstring user = Widen(account);
  CREDENTIALW cred{};
  cred.Type = CRED_TYPE_GENERIC;
  cred.TargetName = wideTarget.data();
  cred.UserName = user.data();
  cred.CredentialBlobSize = static_cast<DWORD>(secret.size());
  cred.CredentialBlob = reinterpret_cast<LPBYTE>(const_cast<char*>(secret.data()));
  cred.Persist = CRED_PERSIST_LOCAL_MACHINE;
  if (!CredWriteW(&cred, 0)) return credentialError("write credential", target, GetLastError());
  return OkStatus();
}

Status CredentialManagerBackend::Delete(std::string_view service, std::string_view account) {
  const std::string target = accounts::SecretTargetName(service, account);
  if (!CredDeleteW(Widen(target).c_str(), CRED_TYPE_GENERIC, 0)) {
    const DWORD code = GetLastError();
    // Deleting what is not there succeeds, so the call can be repeated.
    if (code == ERROR_NOT_FOUND) return OkStatus();
    return credentialError("delete credential", target, code);
  }
  return OkStatus();
}

}  // namespace zem::platform::windows

namespace zem::platform {

std::shared_ptr<accounts::SecretBackend> NewSystemSecretBackend() {
  return std::make_shared<FallbackSecretBackend>(std::make_shared<windows::CredentialManagerBackend>());
}

}  // namespace zem::platform
