#include "core/validation/Excecoes.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"

namespace {

[[noreturn]] void Falha(TField &campo, const QString &mensagem, const QString &padrao)
{
    throw TExcecaoDataSet(mensagem.isEmpty() ? padrao : mensagem, true, &campo);
}

void VerificaLimites(TField &campo, const QString &mensagem, double valor, double minimo,
                     double maximo, const QString &nome)
{
    if (valor < minimo)
        Falha(campo, mensagem,
              QStringLiteral("O valor de: ") + nome + QStringLiteral(" deve ser maior que ") +
                  FormatFloat(QStringLiteral("#,##0.00"), minimo));
    if (valor > maximo)
        Falha(campo, mensagem,
              QStringLiteral("O valor de: ") + nome + QStringLiteral(" deve ser menor que ") +
                  FormatFloat(QStringLiteral("#,##0.00"), maximo));
}

} // namespace

TExcecaoDataSet::TExcecaoDataSet(const QString &mensagem, bool foco, TField *campo)
    : Exception(mensagem), campo_(campo)
{
    if (foco && campo)
        campo->FocusControl();
}

void Validar::CampoTextoPreenchido(TField &campo, const QString &mensagem)
{
    if (campo.AsString().isEmpty())
        Falha(campo, mensagem, QStringLiteral("Preencha o campo: ") + campo.DisplayName());
}

void Validar::CampoPreenchido(TField &campo, const QString &mensagem)
{
    if (campo.IsNull())
        Falha(campo, mensagem, QStringLiteral("Preencha o campo: ") + campo.DisplayName());
}

void Validar::CampoMaiorQueZero(TField &campo, const QString &mensagem)
{
    if (campo.AsFloat() <= 0)
        Falha(campo, mensagem,
              QStringLiteral("O campo: ") + campo.DisplayName() +
                  QStringLiteral(" deve ser maior que zero"));
}

void Validar::CampoPreenchidoMaiorQueZero(TField &campo, const QString &mensagem)
{
    CampoPreenchido(campo, mensagem);
    CampoMaiorQueZero(campo, mensagem);
}

void Validar::CampoEntre(TField &campo, const QString &mensagem, double minimo, double maximo)
{
    VerificaLimites(campo, mensagem, campo.AsFloat(), minimo, maximo, campo.DisplayLabel());
}

void Validar::TamanhoCampoEntre(TField &campo, const QString &mensagem, double minimo,
                                double maximo)
{
    VerificaLimites(campo, mensagem, campo.AsString().length(), minimo, maximo,
                    campo.DisplayName());
}

void Validar::DataSetComRegistros(TDataSet &dataSet, const QString &mensagem)
{
    if (dataSet.IsEmpty())
        throw Exception(mensagem);
}

// ---------------------------------------------------------------- control checks

TExcecaoEdit::TExcecaoEdit(const QString &mensagem, bool foco, TControl *controle)
    : Exception(mensagem), controle_(controle), widget_(controle ? controle->Widget() : nullptr)
{
    if (foco && controle && controle->CanFocus())
        controle->SetFocus();
}

namespace {

[[noreturn]] void FalhaEdit(TCustomEdit *edit, const QString &mensagem, const QString &padrao,
                            bool foco)
{
    throw TExcecaoEdit(mensagem.isEmpty() ? padrao : mensagem, foco, edit);
}

} // namespace

void Validar::EditPreenchido(TCustomEdit *edit, const QString &mensagem, bool foco)
{
    Q_ASSERT(edit);
    if (edit->Text().isEmpty())
        FalhaEdit(edit, mensagem, QStringLiteral("Preencha o campo: ") + edit->Hint(), foco);
}

void Validar::EditMaiorQueZero(TCustomEdit *edit, const QString &mensagem, bool foco)
{
    Q_ASSERT(edit);
    if (ExtraiValor(edit->Text()) <= 0)
        FalhaEdit(edit, mensagem,
                  QStringLiteral("O campo: ") + edit->Hint() +
                      QStringLiteral(" deve ser maior que zero"),
                  foco);
}

void Validar::EditPreenchidoMaiorQueZero(TCustomEdit *edit, const QString &mensagem, bool foco)
{
    EditPreenchido(edit, mensagem, foco);
    EditMaiorQueZero(edit, mensagem, foco);
}

void Validar::EditSimNao(TCustomEdit *edit, const QString &rotulo)
{
    Q_ASSERT(edit);
    const QString texto = edit->Text();
    if (texto != u"S" && texto != u"N")
        throw TExcecaoEdit(QStringLiteral("Informe o valor para \"") + rotulo +
                               QStringLiteral("\", \"S\" para Sim ou \"N\" para Não"),
                           true, edit);
}

// ---------------------------------------------------------------- showing the exceptions

void MostraExcecaoDataSet(const TExcecaoDataSet &e, TPageControl *paginas)
{
    if (TField *campo = e.Campo()) {
        const int pagina = campo->Tag();
        if (paginas && pagina >= 0 && pagina < paginas->PageCount())
            paginas->SetActivePageIndex(pagina);
        campo->FocusControl();
    }
    MostraMensagem(e.Message(), MENS_ADVERTENCIA);
}

void MostraExcecaoLimpandoCampo(const TExcecaoDataSet &e, TField &limpar)
{
    limpar.Clear();
    if (TField *campo = e.Campo())
        campo->FocusControl();
    MostraMensagem(e.Message(), MENS_ADVERTENCIA);
}

void MostraExcecaoEdit(const TExcecaoEdit &e)
{
    if (TControl *controle = e.Controle(); controle && controle->CanFocus())
        controle->SetFocus();
    MostraMensagem(e.Message(), MENS_ADVERTENCIA);
}

// ---------------------------------------------------------------- code lookups

bool ValidaCodigoExistente(QObject *controle,
                           const std::function<void(QObject *, int, QString &)> &sqlLookup)
{
    auto *edit = qobject_cast<TDBEdit *>(controle);
    if (!edit || !sqlLookup)
        return true;
    QString sql;
    sqlLookup(edit, 1, sql);
    if (sql.trimmed().isEmpty())
        return true;
    const QString codigo = edit->Text();
    if (codigo.isEmpty())
        return true;
    if (ExisteRegistroSQL(sql, Variant(codigo)))
        return true;
    const QString nome = edit->Field() ? edit->Field()->DisplayName() : edit->DataField();
    throw Exception(QStringLiteral("Código \"") + nome + QStringLiteral("\" inexistente!"));
}
