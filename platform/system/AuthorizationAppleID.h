#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform {

// Sign in with Apple's records (AuthenticationServices): the request the application makes, the
// provider that makes it, and what the system hands back once the player has answered the sheet.

// What the application asks to be shared (ASAuthorizationScope).
enum class AuthorizationScope { FullName, Email };

// The system's authorisation errors (ASAuthorizationError): their domain and codes.
namespace authorizationError {
inline constexpr const char* kDomain = "com.apple.AuthenticationServices.AuthorizationError";
inline constexpr int64_t kUnknown = 1000;
inline constexpr int64_t kCanceled = 1001;
inline constexpr int64_t kInvalidResponse = 1002;
inline constexpr int64_t kNotHandled = 1003;
inline constexpr int64_t kFailed = 1004;
}  // namespace authorizationError

// One request of an authorisation (ASAuthorizationRequest).
class AuthorizationRequest {
 public:
  virtual ~AuthorizationRequest() = default;
  virtual std::string className() const { return "ASAuthorizationRequest"; }
};

// A request for the player's Apple ID (ASAuthorizationAppleIDRequest).
class AuthorizationAppleIDRequest : public AuthorizationRequest {
 public:
  std::string className() const override { return "ASAuthorizationAppleIDRequest"; }

  const std::vector<AuthorizationScope>& requestedScopes() const { return requestedScopes_; }
  void setRequestedScopes(std::vector<AuthorizationScope> scopes) {
    requestedScopes_ = std::move(scopes);
  }

 private:
  std::vector<AuthorizationScope> requestedScopes_;
};

// Makes Apple ID requests (ASAuthorizationAppleIDProvider).
class AuthorizationAppleIDProvider {
 public:
  std::shared_ptr<AuthorizationAppleIDRequest> createRequest() const {
    return std::make_shared<AuthorizationAppleIDRequest>();
  }
};

// What an authorisation proves (ASAuthorizationCredential); the system has several kinds.
class AuthorizationCredential {
 public:
  virtual ~AuthorizationCredential() = default;
  virtual std::string className() const { return "ASPasswordCredential"; }
};

// The Apple ID credential (ASAuthorizationAppleIDCredential): the stable user identifier of the
// player for this team, possibly missing when the system could not give it.
class AuthorizationAppleIDCredential : public AuthorizationCredential {
 public:
  explicit AuthorizationAppleIDCredential(std::optional<std::string> user)
      : user_(std::move(user)) {}
  std::string className() const override { return "ASAuthorizationAppleIDCredential"; }
  const std::optional<std::string>& user() const { return user_; }

 private:
  std::optional<std::string> user_;
};

// A completed authorisation (ASAuthorization).
struct Authorization {
  std::shared_ptr<AuthorizationCredential> credential;
};

}  // namespace orvane::platform
