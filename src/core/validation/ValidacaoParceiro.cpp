/*
 * Checks the document typed for a party against the kind the active screen asks for and, during an
 * insertion, looks for a party that already has it. ValidaCNPJCPFParceiro reduces the text to
 * letters and digits, takes message, mask and verdict from RegraDaTela, and aborts on a bad
 * verdict before the duplicate search. VerificaDuplicidade may then cancel the insertion and
 * reopen either dataset, so field references taken before it must not be used after it.
 */
#include "core/validation/ValidacaoParceiro.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "core/validation/Documentos.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

#include <QRegularExpression>

namespace {

// What a document must be on the active screen.
struct RegraDocumento
{
    QString mensagem; // completes "Informe um "
    QString mascara;
    bool valido;
};

RegraDocumento CPF(const QString &t)
{
    return {QStringLiteral("CPF válido."), MascaraCPF, VerificaTextoCPF(t)};
}

RegraDocumento CNPJNumerico(const QString &t)
{
    return {QStringLiteral("CNPJ válido."), MascaraCNPJ, VerificaTextoCNPJ(t)};
}

RegraDocumento RegraDaTela(const QString &tela, const QString &t)
{
    if (tela == u"FormEmp")
        return CNPJNumerico(t);
    if (tela == u"FormFun") {
        // Both tests matter: a text with a letter and 13 characters is refused as a CNPJ, one with
        // 14 is accepted, and 14 digits without a letter still go to the CPF check.
        if (ContemLetra(t) && t.size() > 11)
            return {QStringLiteral("CNPJ vílido."), MascaraCNPJAlfanumerico, t.size() == 14};
        return CPF(t);
    }
    // The other party screens (and a screen that is none of them) decide by length.
    if (t.size() < 12)
        return CPF(t);
    if (ContemLetra(t))
        return {QStringLiteral("CNPJ válido."), MascaraCNPJAlfanumerico, t.size() == 14};
    return CNPJNumerico(t);
}

QString NomeTelaAtiva()
{
    TForm *tela = Application().ActiveForm();
    // With no active form the name is empty, matches neither name tested in RegraDaTela and falls
    // to the rule by length.
    return tela ? tela->Name() : QString();
}

// A table or column name taken from a component; never user text, but checked all the same
// since it is written into the statement.
QString Identificador(const QString &nome)
{
    static const QRegularExpression valido(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // An empty name is refused too, since the pattern needs at least one character.
    if (!valido.match(nome).hasMatch())
        throw Exception(QStringLiteral("Nome inválido no cadastro do parceiro: \"") + nome +
                        QStringLiteral("\""));
    // Lower case lets VerificaDuplicidade compare the table name with "cli".
    return nome.toLower();
}

// Reopens a dataset with its first parameter set to the party code.
void ReabreNoParceiro(TDataSet &dataSet, int parcod)
{
    // Closed first so that Open runs with the new code; a dataset that is not a TQuery, or has no
    // parameters, is simply reopened.
    dataSet.Close();
    if (auto *query = qobject_cast<TQuery *>(&dataSet); query && query->ParamCount() > 0)
        query->Params()[0].SetValue(Variant(parcod));
    dataSet.Open();
}

bool PermiteCPFRepetido()
{
    return VarToStr(RetornaValorSQL(QStringLiteral("select conf_permite_cpf_repetido from conf "
                                                   "where confempparcod = :0"),
                                    Variant(Sessao.CodigoEmpresa))) == u"S";
}

void VerificaDuplicidade(TDataSet &parceiro, TDataSet &cadastro, const QString &documento)
{
    const std::unique_ptr<TQuery> existente = AbreConsultaSQL(
        QStringLiteral("Select parcnpjcpf,parcod,pardes from par where parcnpjcpf = :0 "
                       "order by parcod"),
        Variant(documento));
    if (existente->IsEmpty())
        return;
    // If several parties share the document, the order by parcod makes this the lowest code.
    const int parcod = existente->FieldByName(QStringLiteral("parcod")).AsInteger();

    // Drops the first five characters, so QueryCli gives cli; the role dataset's object name must
    // keep that form.
    const QString tabela = Identificador(cadastro.objectName().mid(5));
    const QString chave = Identificador(cadastro.Fields(0).FieldName());
    const bool temCadastro =
        ExisteRegistroSQL(QStringLiteral("Select ") + chave + QStringLiteral(" from ") + tabela +
                              QStringLiteral(" where ") + chave + QStringLiteral(" = :0"),
                          Variant(parcod));
    if (temCadastro) {
        // Returning here leaves the insertion open, so a second client may carry the same
        // document.
        if (tabela == u"cli" && PermiteCPFRepetido())
            return;
        MostraMensagem(QStringLiteral("Registro já Cadastrado!"), MENS_INFORMACAO);
        parceiro.Cancel();
        ReabreNoParceiro(cadastro, parcod);
        return;
    }

    const QString pergunta =
        existente->FieldByName(QStringLiteral("pardes")).AsString() + QStringLiteral(" (") +
        FormataCPFCNPJ(existente->FieldByName(QStringLiteral("parcnpjcpf")).AsString()) +
        QStringLiteral(") já está cadastrado como parceiro.") + QStringLiteral("\r\n") +
        QStringLiteral("Deseja incluir seus dados neste cadastro? ") + QStringLiteral("\r\n") +
        QStringLiteral("Atenção as alterações efetuadas neste registro serão canceladas!");
    if (MostraMensagem(pergunta, MENS_CONFIRMACAO) != 6) {
        parceiro.Cancel();
        return;
    }
    parceiro.Cancel();
    ReabreNoParceiro(cadastro, parcod);
    // No role row came back, so the existing party is loaded for editing beside a new role row.
    if (cadastro.IsEmpty()) {
        ReabreNoParceiro(parceiro, parcod);
        cadastro.Insert();
        parceiro.Edit();
    }
}

} // namespace

void ValidaCNPJCPFParceiro(TDataSource *dsParceiro, TDataSet *cadastro)
{
    TDataSet *parceiro = dsParceiro ? dsParceiro->DataSet() : nullptr;
    if (!parceiro)
        return;
    TField &campo = parceiro->FieldByName(QStringLiteral("parcnpjcpf"));
    if (campo.AsString().trimmed() == u"*") {
        campo.SetEditMask(QString());
        return;
    }

    // The search uses this bare text: 12.345.678/0001-95 is looked up as 12345678000195.
    const QString t = ExtraiAlfanumericosMaiusculos(campo.AsString());
    const RegraDocumento regra = RegraDaTela(NomeTelaAtiva(), t);
    if (!regra.valido) {
        MostraMensagem(QStringLiteral("Informe um ") + regra.mensagem, MENS_ADVERTENCIA);
        Abort();
    }
    // A party being edited would find its own row, so the search is confined to insertions.
    if (parceiro->State() == dsInsert && cadastro)
        VerificaDuplicidade(*parceiro, *cadastro, t);
    // The party dataset may have been reopened: its own fields are found again.
    if (TField *documento = parceiro->FindField(QStringLiteral("parcnpjcpf")))
        documento->SetEditMask(regra.mascara);
}
