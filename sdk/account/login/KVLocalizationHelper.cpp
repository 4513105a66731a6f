/*
 * Finds the text for a key in the current language, from a table built into the code. A lookup
 * takes the forced language code if one is set, otherwise the device's first preferred language,
 * maps it by prefix to one of six table languages, and turns to English when that language has no
 * text for the key. The table does not change once built; the forced code is the one piece of
 * changing state and is read and written under the helper's mutex.
 */
#include "sdk/account/login/KVLocalizationHelper.h"

#include <map>
#include <vector>

#include "platform/base/Locale.h"

namespace orvane {

namespace {

using Texts = std::map<std::string, std::string, std::less<>>;
using Table = std::map<std::string, Texts, std::less<>>;

// Language code -> (key -> text). "\n" is a line break inside the text.
const Table& stringTable() {
  // Built on first use. C++ makes the initialization of a local static thread-safe, and nothing
  // writes to the map afterwards, so lookups need no lock. A new language takes an entry here and
  // a rule in tableLanguageForCode.
  static const Table table{
      {"en",
       {{"login_prompt", "Login Notice"},
        {"switch_account_msg", "Already logged in. Switch account?"},
        {"async_login_msg", "Account logged in on another device. Please re-login."},
        {"login", "Log In"},
        {"confirm", "Confirm"},
        {"cancel", "Cancel"},
        {"data_migration_title", "Data Transfer"},
        {"data_migration_msg",
         "For data safety, please confirm before binding\n\nBind account on old device;\nLog in on "
         "new device;\nData will sync after binding\nNote: Data on new device will be overwritten "
         "and cannot be recovered."}}},
      {"zh-Hans",
       {{"login_prompt", "登录提示"},
        {"switch_account_msg", "当前设备已登录，是否切换账号？"},
        {"async_login_msg", "您的账号已在其他设备登录，如需继续使用请重新登录。"},
        {"login", "登录"},
        {"confirm", "确认"},
        {"cancel", "取消"},
        {"data_migration_title", "数据迁移确认"},
        {"data_migration_msg",
         "为确保游戏数据安全，绑定账户前请认真确认\n1 先在旧设备完成账号绑定；\n2 "
         "再到新设备登录同一账号；\n3 "
         "绑定账户后，数据将自动同步\n注意：新设备登录成功后，您未登录前的数据将直接被覆盖且无法恢"
         "复，请谨慎操作。"}}},
      {"zh-Hant",
       {{"login_prompt", "登入提示"},
        {"switch_account_msg", "當前設備已登入"},
        {"async_login_msg", "您的帳號已在其他設備登入，如需繼續使用請重新登入。"},
        {"login", "登入"},
        {"confirm", "確認"},
        {"cancel", "取消"},
        {"data_migration_title", "數據遷移確認"},
        {"data_migration_msg",
         "帳號已在其他設備登入，為確保遊戲數據能成功轉移到新設備，請嚴格按照以下步驟操作：\n1. "
         "先在舊設備成功登入遊戲；\n2. 再到新設備登入同一帳號；\n3. "
         "點擊確認遷移，數據將自動同步。\n注意：新設備登入成功後，您未登入前的數據將直接被覆蓋且無"
         "法恢復，請謹慎操作。"}}},
      {"ja",
       {{"login_prompt", "ログイン"},
        {"switch_account_msg", "現在のデバイスは既にログインしています。"},
        {"async_login_msg",
         "あなたのアカウントは他のデバイスでログインされています。引き続き使用する場合は再ログイン"
         "してください。"},
        {"login", "ログイン"},
        {"confirm", "確認"},
        {"cancel", "キャンセル"},
        {"data_migration_title", "データ移行の確認"},
        {"data_migration_msg",
         "アカウントが他のデバイスでログインされています。ゲームデータを新しいデバイスに正常に移行"
         "するために、以下の手順に従ってください：\n1. "
         "古いデバイスでゲームに正常にログインします。\n2. "
         "新しいデバイスで同じアカウントにログインします。\n3. "
         "移行の確認をクリックすると、データが自動的に同期されます。\n注意：新しいデバイスで正常に"
         "ログインした後、ログイン前のデータは上書きされ、復元することはできません。慎重に操作して"
         "ください。"}}},
      {"ko",
       {{"login_prompt", "로그인 안내"},
        {"switch_account_msg", "현재 기기에 로그인되어 있습니다."},
        {"async_login_msg",
         "귀하의 계정이 다른 기기에서 로그인되었습니다. 계속 사용하려면 다시 로그인하십시오."},
        {"login", "로그인"},
        {"confirm", "확인"},
        {"cancel", "취소"},
        {"data_migration_title", "데이터 마이그레이션 확인"},
        {"data_migration_msg",
         "계정이 다른 기기에서 로그인되었습니다. 게임 데이터를 새 기기로 성공적으로 전송하려면 "
         "다음 단계를 따르십시오:\n1. 이전 기기에서 게임에 성공적으로 로그인합니다.\n2. 새 "
         "기기에서 동일한 계정으로 로그인합니다.\n3. 마이그레이션 확인을 클릭하면 데이터가 "
         "자동으로 동기화됩니다.\n참고: 새 기기에 성공적으로 로그인한 후 로그인하지 않은 데이터는 "
         "덮어쓰여 복구할 수 없습니다. 주의해서 진행하십시오."}}},
      {"pt",
       {{"login_prompt", "Aviso de Login"},
        {"switch_account_msg", "Este dispositivo já está conectado."},
        {"async_login_msg",
         "Sua conta foi conectada em outro dispositivo. Por favor, faça login novamente para "
         "continuar."},
        {"login", "Entrar"},
        {"confirm", "Confirmar"},
        {"cancel", "Cancelar"},
        {"data_migration_title", "Confirmação de Migração"},
        {"data_migration_msg",
         "Sua conta está conectada em outro dispositivo. Para garantir que os dados do jogo sejam "
         "transferidos com sucesso, siga rigorosamente estas etapas:\n1. Faça login no jogo com "
         "sucesso no dispositivo antigo;\n2. Faça login na mesma conta no novo dispositivo;\n3. "
         "Clique em confirmar para migrar e os dados serão sincronizados automaticamente.\nNota: "
         "Após fazer login com sucesso no novo dispositivo, os dados não registrados serão "
         "substituídos e não poderão ser recuperados. Proceda com cuidado."}}},
  };
  return table;
}

bool hasPrefix(std::string_view text, std::string_view prefix) {
  // substr stops at the end of the text, so a text shorter than the prefix compares unequal: "z"
  // does not have the prefix "zh". Upper and lower case count as different.
  return text.substr(0, prefix.size()) == prefix;
}

// None stands for an unknown language as well as for a key that the language lacks, and
// localizedStringForKey treats the two alike.
std::optional<std::string> lookUp(std::string_view language, std::string_view key) {
  const Table& table = stringTable();
  // std::less<> in the map types lets find() take the string_view as it is, without building a
  // string first.
  auto texts = table.find(language);
  if (texts == table.end()) return std::nullopt;
  auto text = texts->second.find(key);
  if (text == texts->second.end()) return std::nullopt;
  return text->second;
}

}  // namespace

// The first rule with a fitting prefix wins, so longer codes need no entry of their own: "pt-BR"
// gives "pt", and "zh-Hant-HK" stops at the first rule. "zh-SG" fits none of the Traditional
// prefixes and reaches "zh-Hans" through the plain "zh". "fr-FR" and an empty code fit no rule and
// give "en".
std::string KVLocalizationHelper::tableLanguageForCode(std::string_view code) {
  // The language of a rule has to be spelled exactly like a key of the string table, or lookups
  // for it would end in the English text.
  struct Rule {
    std::vector<std::string_view> prefixes;
    const char* language;
  };
  // Traditional first: "zh" alone would take "zh-Hant" too.
  static const std::vector<Rule> rules = {
      {{"zh-Hant", "zh-TW", "zh-HK"}, "zh-Hant"},
      {{"zh-Hans", "zh-CN", "zh"}, "zh-Hans"},
      {{"ja"}, "ja"},
      {{"ko"}, "ko"},
      {{"pt"}, "pt"},
  };
  for (const auto& rule : rules) {
    for (auto prefix : rule.prefixes) {
      if (hasPrefix(code, prefix)) return rule.language;
    }
  }
  return "en";
}

std::string KVLocalizationHelper::currentLanguageCode() {
  // An empty forced code counts as none, so setting one hands the choice back to the device just
  // as nullopt does.
  if (auto forced = forcedLanguageCode(); forced && !forced->empty()) return *forced;
  // The named local keeps the locale alive while the reference to its languages is in use below.
  const platform::Locale locale = platform::Locale::current();
  const auto& languages = locale.preferredLanguages();
  // Without a preferred language the code is empty, which tableLanguageForCode maps to "en".
  return languages.empty() ? std::string() : languages.front();
}

std::optional<std::string> KVLocalizationHelper::localizedStringForKey(std::string_view key) {
  // The language is worked out anew on each call, so a change of the forced code shows at the next
  // lookup; texts already handed out are copies and stay as they were.
  if (auto text = lookUp(tableLanguageForCode(currentLanguageCode()), key)) return text;
  // A key that English lacks too gives none, and the caller has to deal with that. When the
  // language is already "en", this repeats the failed search with the same result.
  return lookUp("en", key);
}

// Passing nullopt lifts the override. ref() is used here, whereas the getter settles for no helper
// during teardown.
void KVLocalizationHelper::setForcedLanguageCode(const std::optional<std::string>& code) {
  auto& helper = ref();
  std::lock_guard lock(helper.mutex_);
  helper.forcedLanguageCode_ = code;
}

// Returns a copy made under the lock, so a change from another thread cannot touch the string
// while the caller reads it. With no helper during teardown the answer is none, and
// currentLanguageCode goes on to the device's languages.
std::optional<std::string> KVLocalizationHelper::forcedLanguageCode() {
  auto helper = sharedUnlessTearingDown();
  if (!helper) return std::nullopt;
  std::lock_guard lock(helper->mutex_);
  return helper->forcedLanguageCode_;
}

}  // namespace orvane
