/*
 * Reads and writes named values under one registry key that stays open between calls. The pointer
 * registro_ doubles as the state: it is set while the key is open and null after a failed open, a
 * failed write or Fechar. Reads then fall back to their defaults, and the three writers go through
 * Grava, which drops the write.
 */
#include "shell/RegistroWindows.h"

#include "core/data/ConsultaSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/Registry.h"

namespace {

const QString kChaveOrvalek = QStringLiteral("\\Software\\Orvalek");

} // namespace

TRegistroWindows::TRegistroWindows() : registro_(std::make_unique<TRegistry>())
{
    if (!registro_->OpenKey(kChaveOrvalek, true))
        registro_.reset();
}

// Defaulted here, where TRegistry is a complete type, because unique_ptr needs the full type to
// delete it.
TRegistroWindows::~TRegistroWindows() = default;

bool TRegistroWindows::Existe(const QString &nome) const
{
    return registro_ && registro_->ValueExists(nome);
}

QString TRegistroWindows::LerString(const QString &nome) const
{
    return registro_ ? registro_->ReadString(nome) : QString();
}

int TRegistroWindows::LerInteiro(const QString &nome) const
{
    return registro_ ? registro_->ReadInteger(nome, 0) : 0;
}

QDateTime TRegistroWindows::LerData(const QString &nome, const QString &padrao) const
{
    if (registro_) {
        // The invalid QDateTime passed as default marks a value that could not be read, so
        // isValid() decides whether padrao is used.
        const QDateTime valor = registro_->ReadDateTime(nome, QDateTime());
        if (valor.isValid())
            return valor;
    }
    if (padrao.isEmpty())
        return DataHoraServidor();
    return StrToDateTime(padrao);
}

void TRegistroWindows::Grava(const std::function<void(TRegistry &)> &escrita)
{
    if (!registro_)
        return;
    // Only EInOutError is absorbed; another kind of exception from the write reaches the caller.
    try {
        escrita(*registro_);
    } catch (const EInOutError &) {
        // A store that cannot be written is a key that could not be opened: the options are
        // not kept, and nothing more is tried.
        registro_.reset();
    }
}

void TRegistroWindows::GravarString(const QString &nome, const QString &texto)
{
    Grava([&](TRegistry &r) { r.WriteString(nome, texto); });
}

void TRegistroWindows::GravarInteiro(const QString &nome, int valor)
{
    Grava([&](TRegistry &r) { r.WriteInteger(nome, valor); });
}

void TRegistroWindows::GravarData(const QString &nome, const QDateTime &valor)
{
    Grava([&](TRegistry &r) { r.WriteDateTime(nome, valor); });
}

void TRegistroWindows::Fechar()
{
    if (registro_)
        registro_->CloseKey();
    registro_.reset();
}
