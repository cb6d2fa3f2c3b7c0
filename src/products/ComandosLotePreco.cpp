/*
 * Runs bulk changes over cached price rows in two stages: a question or input stage that can stop
 * the command, then a row stage. Each row stage passes a small function to `percorre_`, which owns
 * moving, editing and posting, so the functions here only assign field values. The column commands
 * act on whatever `grade_` has selected at the time of the call, provided it is in
 * `camposAjustaveis_`. The public commands at the end join the stages; the `...Linhas` methods can
 * also be called alone and then ask nothing.
 */
#include "products/ComandosLotePreco.h"

#include "core/forms/FormMens.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Dialogs.h"

TComandosLotePreco::TComandosLotePreco(TDBGrid &grade, QStringList camposAjustaveis,
                                       TPercorre percorre)
    : grade_(grade), camposAjustaveis_(std::move(camposAjustaveis)), percorre_(std::move(percorre))
{
}

// ---- steps

void TComandosLotePreco::MarcaTodosLinhas(const QString &marca)
{
    // The field is looked up on the first row and reused, so the walk must pass the same dataset
    // throughout. With no rows the lookup never happens.
    TField *chk = nullptr;
    percorre_([&](TDataSet &d) {
        if (!chk)
            chk = &d.FieldByName(QStringLiteral("chk"));
        chk->SetAsString(marca);
    });
}

void TComandosLotePreco::AtribuiPrecoSugeridoFuturoLinhas()
{
    TField *futuro = nullptr, *ideal = nullptr;
    percorre_([&](TDataSet &d) {
        // Both pointers are set together, so testing one is enough.
        if (!futuro) {
            futuro = &d.FieldByName(QStringLiteral("precovlvendafuturo"));
            ideal = &d.FieldByName(QStringLiteral("vlvendaideal"));
        }
        futuro->SetAsFloat(ideal->AsFloat());
    });
}

void TComandosLotePreco::AtribuiPrecoFuturoAtualLinhas()
{
    TField *atual = nullptr, *futuro = nullptr;
    percorre_([&](TDataSet &d) {
        if (!atual) {
            atual = &d.FieldByName(QStringLiteral("precovlvendaatual"));
            futuro = &d.FieldByName(QStringLiteral("precovlvendafuturo"));
        }
        // Running the suggested-to-future step before this one carries the ideal price through to
        // the current price; the reverse order copies the old future price.
        atual->SetAsFloat(futuro->AsFloat());
    });
}

void TComandosLotePreco::AtribuiMesmoValorLinhas(TField &campo, double valor)
{
    // The dataset argument is ignored: `campo` must belong to the dataset being walked, or the
    // same foreign row would be written repeatedly.
    percorre_([&campo, valor](TDataSet &) { campo.SetAsFloat(valor); });
}

void TComandosLotePreco::AjustaPercentualLinhas(TField &campo, double percentual)
{
    // An empty value stays empty: there is nothing to adjust.
    percorre_([&campo, percentual](TDataSet &) {
        // For example, 80 with 12.5 becomes 80 × 12.5 / 100 + 80 = 90, and with -10 it becomes 72.
        if (!campo.IsNull())
            campo.SetAsFloat(campo.AsFloat() * percentual / 100 + campo.AsFloat());
    });
}

// ---- questions

bool TComandosLotePreco::ConfirmaPrecoSugeridoFuturo()
{
    // 6 is the Yes answer; any other result leaves the rows alone.
    return MostraMensagem(
               QStringLiteral("Tem certeza que deseja atribuir o Preço Sugerido ao Preço Futuro?"),
               MENS_CONFIRMACAO) == 6;
}

bool TComandosLotePreco::ConfirmaPrecoFuturoAtual()
{
    return MostraMensagem(
               QStringLiteral("Tem certeza que deseja atribuir o Preço futuro ao Preço Atual?"),
               MENS_CONFIRMACAO) == 6;
}

bool TComandosLotePreco::ColunaAjustavel() const
{
    const int indice = grade_.SelectedIndex();
    // The range tests come first because the column is indexed right after them.
    return indice >= 0 && indice < grade_.Columns().Count() &&
           camposAjustaveis_.contains(grade_.Columns()[indice]->FieldName(), Qt::CaseInsensitive);
}

TField *TComandosLotePreco::CampoSelecionado() const
{
    if (!ColunaAjustavel())
        return nullptr;
    TField *campo = grade_.Columns()[grade_.SelectedIndex()]->Field();
    // A listed field of another data type is refused too, as is a column with no field behind it.
    return campo && (campo->DataType() == ftFloat || campo->DataType() == ftInteger) ? campo
                                                                                     : nullptr;
}

QString TComandosLotePreco::TituloSelecionado() const
{
    // There is no range check here: call it only after `CampoSelecionado` has returned a field.
    return grade_.Columns()[grade_.SelectedIndex()]->Title().Caption();
}

bool TComandosLotePreco::LeValorDigitado(const QString &titulo, const QString &pergunta,
                                         double &valor)
{
    QString texto;
    if (!InputQuery(titulo, pergunta, texto))
        return false;
    // Cancel returns false quietly, while bad text throws, so callers can tell the two apart.
    if (!TryStrToFloat(texto, valor))
        throw EConvertError(QStringLiteral("\"") + texto +
                            QStringLiteral("\" não é um número válido. Digite só algarismos, "
                                           "com vírgula antes dos decimais (por exemplo 12,50)"));
    return true;
}

TField *TComandosLotePreco::LeMesmoValor(double &valor)
{
    TField *campo = CampoSelecionado();
    if (!campo)
        return nullptr;
    // This tests the field and tells the user; `LePercentualAjuste` tests the grid column and
    // returns without a message.
    if (campo->ReadOnly()) {
        MostraMensagem(QStringLiteral("O campo: ") + campo->DisplayName() +
                           QStringLiteral(" não pode ser alterado."),
                       MENS_ADVERTENCIA);
        return nullptr;
    }
    return LeValorDigitado(QStringLiteral("Informar Valor"),
                           QStringLiteral("Digite o valor a ser Informado para o campo ") +
                               TituloSelecionado() + QStringLiteral("."),
                           valor)
               ? campo
               : nullptr;
}

TField *TComandosLotePreco::LePercentualAjuste(double &percentual)
{
    TField *campo = CampoSelecionado();
    // The null test must stay first, since a non-null field proves that the selected index is
    // valid.
    if (!campo || grade_.Columns()[grade_.SelectedIndex()]->ReadOnly())
        return nullptr;
    return LeValorDigitado(QStringLiteral("Ajuste em percentual"),
                           QStringLiteral("Informe o valor do ajuste em percentual para o campo ") +
                               TituloSelecionado() + QStringLiteral("."),
                           percentual)
               ? campo
               : nullptr;
}

// ---- whole commands

void TComandosLotePreco::AtribuiPrecoSugeridoFuturo()
{
    if (ConfirmaPrecoSugeridoFuturo())
        AtribuiPrecoSugeridoFuturoLinhas();
}

void TComandosLotePreco::AtribuiPrecoFuturoAtual()
{
    if (ConfirmaPrecoFuturoAtual())
        AtribuiPrecoFuturoAtualLinhas();
}

void TComandosLotePreco::AtribuiMesmoValor()
{
    double valor = 0;
    // `valor` has a meaning only when a field comes back. A conversion error leaves here before
    // the walk starts.
    if (TField *campo = LeMesmoValor(valor))
        AtribuiMesmoValorLinhas(*campo, valor);
}

void TComandosLotePreco::AjustaPercentual()
{
    double percentual = 0;
    if (TField *campo = LePercentualAjuste(percentual))
        AjustaPercentualLinhas(*campo, percentual);
}
