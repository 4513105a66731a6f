#include "sdk/account/login/KVLocalizationHelper.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Locale.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

class KVLocalizationHelperTest : public test::OrvaneTest {
 protected:
  static void preferLanguages(std::vector<std::string> languages) {
    platform::Locale::setCurrent(
        platform::Locale("en_US", test::TestEnvironment::kTimeZone, std::move(languages)));
  }
};

TEST_F(KVLocalizationHelperTest, CodesMatchTheTableByPrefix) {
  struct Case {
    const char* code;
    const char* language;
  };
  const Case cases[] = {
      {"zh-Hant", "zh-Hant"},
      {"zh-Hant-HK", "zh-Hant"},
      {"zh-TW", "zh-Hant"},
      {"zh-HK", "zh-Hant"},
      {"zh-Hans", "zh-Hans"},
      {"zh-Hans-CN", "zh-Hans"},
      {"zh-CN", "zh-Hans"},
      {"zh", "zh-Hans"},
      {"zh-SG", "zh-Hans"},
      {"ja", "ja"},
      {"ja-JP", "ja"},
      {"ko-KR", "ko"},
      {"pt", "pt"},
      {"pt-BR", "pt"},
      {"fr", "en"},
      {"en-GB", "en"},
      {"", "en"},
      {"Zh-HK", "en"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KVLocalizationHelper::tableLanguageForCode(c.code), c.language) << c.code;
  }
}

TEST_F(KVLocalizationHelperTest, TheSystemsFirstPreferredLanguageChoosesTheTexts) {
  struct Case {
    std::vector<std::string> preferred;
    const char* title;
  };
  const Case cases[] = {
      {{"zh-HK", "en-US"}, "登入提示"}, {{"zh-Hans-CN"}, "登录提示"},         {{"zh"}, "登录提示"},
      {{"pt-BR"}, "Aviso de Login"},    {{"fr-FR", "ja-JP"}, "Login Notice"}, {{}, "Login Notice"},
  };
  for (const auto& c : cases) {
    preferLanguages(c.preferred);
    EXPECT_EQ(KVLocalizationHelper::localizedStringForKey("login_prompt"), c.title)
        << ::testing::PrintToString(c.preferred);
  }
}

TEST_F(KVLocalizationHelperTest, AForcedCodeWinsUntilItIsCleared) {
  preferLanguages({"ja-JP"});
  EXPECT_EQ(KVLocalizationHelper::forcedLanguageCode(), std::nullopt);
  KVLocalizationHelper::setForcedLanguageCode("ko");
  EXPECT_EQ(KVLocalizationHelper::forcedLanguageCode(), "ko");
  EXPECT_EQ(KVLocalizationHelper::localizedStringForKey("login"), "로그인");
  KVLocalizationHelper::setForcedLanguageCode("");
  EXPECT_EQ(KVLocalizationHelper::localizedStringForKey("login"), "ログイン")
      << "an empty code follows the system";
  KVLocalizationHelper::setForcedLanguageCode("zh-Hant");
  EXPECT_EQ(KVLocalizationHelper::localizedStringForKey("login"), "登入");
  KVLocalizationHelper::setForcedLanguageCode(std::nullopt);
  EXPECT_EQ(KVLocalizationHelper::forcedLanguageCode(), std::nullopt);
  EXPECT_EQ(KVLocalizationHelper::localizedStringForKey("login"), "ログイン");
}

TEST_F(KVLocalizationHelperTest, TheForcedCodeBelongsToTheProcessRun) {
  KVLocalizationHelper::setForcedLanguageCode("pt");
  env.restart();
  EXPECT_EQ(KVLocalizationHelper::forcedLanguageCode(), std::nullopt);
}

TEST_F(KVLocalizationHelperTest, AnUnknownKeyHasNoText) {
  preferLanguages({"ko"});
  EXPECT_EQ(KVLocalizationHelper::localizedStringForKey("no_such_key"), std::nullopt);
  EXPECT_EQ(KVLocalizationHelper::localizedStringForKey(""), std::nullopt);
}

TEST_F(KVLocalizationHelperTest, EveryTextOfTheTableByteForByte) {
  struct Case {
    const char* language;
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {"en", "login_prompt", "Login Notice"},
      {"zh-Hans", "login_prompt", "登录提示"},
      {"zh-Hant", "login_prompt", "登入提示"},
      {"ja", "login_prompt", "ログイン"},
      {"ko", "login_prompt", "로그인 안내"},
      {"pt", "login_prompt", "Aviso de Login"},
      {"en", "switch_account_msg", "Already logged in. Switch account?"},
      {"zh-Hans", "switch_account_msg", "当前设备已登录，是否切换账号？"},
      {"zh-Hant", "switch_account_msg", "當前設備已登入"},
      {"ja", "switch_account_msg", "現在のデバイスは既にログインしています。"},
      {"ko", "switch_account_msg", "현재 기기에 로그인되어 있습니다."},
      {"pt", "switch_account_msg", "Este dispositivo já está conectado."},
      {"en", "async_login_msg", "Account logged in on another device. Please re-login."},
      {"zh-Hans", "async_login_msg", "您的账号已在其他设备登录，如需继续使用请重新登录。"},
      {"zh-Hant", "async_login_msg", "您的帳號已在其他設備登入，如需繼續使用請重新登入。"},
      {"ja", "async_login_msg",
       "あなたのアカウントは他のデバイスでログインされています。引き続き使用する場合は再ログインし"
       "てください。"},
      {"ko", "async_login_msg",
       "귀하의 계정이 다른 기기에서 로그인되었습니다. 계속 사용하려면 다시 로그인하십시오."},
      {"pt", "async_login_msg",
       "Sua conta foi conectada em outro dispositivo. Por favor, faça login novamente para "
       "continuar."},
      {"en", "login", "Log In"},
      {"zh-Hans", "login", "登录"},
      {"zh-Hant", "login", "登入"},
      {"ja", "login", "ログイン"},
      {"ko", "login", "로그인"},
      {"pt", "login", "Entrar"},
      {"en", "confirm", "Confirm"},
      {"zh-Hans", "confirm", "确认"},
      {"zh-Hant", "confirm", "確認"},
      {"ja", "confirm", "確認"},
      {"ko", "confirm", "확인"},
      {"pt", "confirm", "Confirmar"},
      {"en", "cancel", "Cancel"},
      {"zh-Hans", "cancel", "取消"},
      {"zh-Hant", "cancel", "取消"},
      {"ja", "cancel", "キャンセル"},
      {"ko", "cancel", "취소"},
      {"pt", "cancel", "Cancelar"},
      {"en", "data_migration_title", "Data Transfer"},
      {"zh-Hans", "data_migration_title", "数据迁移确认"},
      {"zh-Hant", "data_migration_title", "數據遷移確認"},
      {"ja", "data_migration_title", "データ移行の確認"},
      {"ko", "data_migration_title", "데이터 마이그레이션 확인"},
      {"pt", "data_migration_title", "Confirmação de Migração"},
      {"en", "data_migration_msg",
       "For data safety, please confirm before binding\n\nBind account on old device;\nLog in on "
       "new device;\nData will sync after binding\nNote: Data on new device will be overwritten "
       "and cannot be recovered."},
      {"zh-Hans", "data_migration_msg",
       "为确保游戏数据安全，绑定账户前请认真确认\n1 先在旧设备完成账号绑定；\n2 "
       "再到新设备登录同一账号；\n3 "
       "绑定账户后，数据将自动同步\n注意：新设备登录成功后，您未登录前的数据将直接被覆盖且无法恢复"
       "，请谨慎操作。"},
      {"zh-Hant", "data_migration_msg",
       "帳號已在其他設備登入，為確保遊戲數據能成功轉移到新設備，請嚴格按照以下步驟操作：\n1. "
       "先在舊設備成功登入遊戲；\n2. 再到新設備登入同一帳號；\n3. "
       "點擊確認遷移，數據將自動同步。\n注意：新設備登入成功後，您未登入前的數據將直接被覆蓋且無法"
       "恢復，請謹慎操作。"},
      {"ja", "data_migration_msg",
       "アカウントが他のデバイスでログインされています。ゲームデータを新しいデバイスに正常に移行す"
       "るために、以下の手順に従ってください：\n1. "
       "古いデバイスでゲームに正常にログインします。\n2. "
       "新しいデバイスで同じアカウントにログインします。\n3. "
       "移行の確認をクリックすると、データが自動的に同期されます。\n注意：新しいデバイスで正常にロ"
       "グインした後、ログイン前のデータは上書きされ、復元することはできません。慎重に操作してくだ"
       "さい。"},
      {"ko", "data_migration_msg",
       "계정이 다른 기기에서 로그인되었습니다. 게임 데이터를 새 기기로 성공적으로 전송하려면 다음 "
       "단계를 따르십시오:\n1. 이전 기기에서 게임에 성공적으로 로그인합니다.\n2. 새 기기에서 "
       "동일한 계정으로 로그인합니다.\n3. 마이그레이션 확인을 클릭하면 데이터가 자동으로 "
       "동기화됩니다.\n참고: 새 기기에 성공적으로 로그인한 후 로그인하지 않은 데이터는 덮어쓰여 "
       "복구할 수 없습니다. 주의해서 진행하십시오."},
      {"pt", "data_migration_msg",
       "Sua conta está conectada em outro dispositivo. Para garantir que os dados do jogo sejam "
       "transferidos com sucesso, siga rigorosamente estas etapas:\n1. Faça login no jogo com "
       "sucesso no dispositivo antigo;\n2. Faça login na mesma conta no novo dispositivo;\n3. "
       "Clique em confirmar para migrar e os dados serão sincronizados automaticamente.\nNota: "
       "Após fazer login com sucesso no novo dispositivo, os dados não registrados serão "
       "substituídos e não poderão ser recuperados. Proceda com cuidado."},
  };
  for (const auto& c : cases) {
    KVLocalizationHelper::setForcedLanguageCode(c.language);
    EXPECT_EQ(KVLocalizationHelper::localizedStringForKey(c.key), c.text)
        << c.language << " " << c.key;
  }
}

}  // namespace
}  // namespace orvane
