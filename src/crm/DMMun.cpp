/*
 * Supplies the municipality table, fields and guards to TDMCadastroCRM. The key is not drawn from
 * a sequence: ChaveMun checks the typed IBGE code against the state and the table, then copies it
 * into muncod.
 */
#include "crm/DMMun.h"

#include "core/data/ConsultaSQL.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

namespace {

void DeclaraCamposMun(TQuery &q)
{
    q.AddField(QStringLiteral("muncod"), ftInteger).SetDisplayLabel(QStringLiteral("Código"));
    // Required fields are declared here, before the base's post step relies on the field list to
    // build its statements.
    q.AddField(QStringLiteral("mundes"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    q.AddField(QStringLiteral("munufsigla"), ftString, 2)
        .SetDisplayLabel(QStringLiteral("UF"))
        .SetRequired(true);
    q.AddField(QStringLiteral("muncodibge"), ftInteger).SetDisplayLabel(QStringLiteral("IBGE"));
}

// A new municipality's key: the typed IBGE code, seven digits opening with the state's code.
void ChaveMun(TDataSet &d)
{
    TField &ibge = d.FieldByName(QStringLiteral("muncodibge"));
    const QString codigo = ibge.AsString().trimmed();
    const QString estado =
        VarToStr(RetornaValorSQL(QStringLiteral("select ufcodibge from uf where ufsigla = :0"),
                                 d.FieldByName(QStringLiteral("munufsigla")).Value()));
    // With a state whose ufcodibge is 35, 3550308 passes and 3304557 is refused. The length test
    // on estado matters because startsWith accepts an empty prefix, which would let a code through
    // when no state code is found.
    if (codigo.size() != 7 || estado.size() != 2 || !codigo.startsWith(estado))
        throw TExcecaoDataSet(QStringLiteral("Código IBGE inválido."), true, &ibge);
    // Both columns are searched with the one bound value, so a code already used as a key is
    // refused even if that row's muncodibge differs.
    if (ExisteRegistroSQL(
            QStringLiteral("select muncod from mun where muncod = :0 or muncodibge = :0"),
            ibge.Value()))
        throw TExcecaoDataSet(QStringLiteral("Código IBGE já cadastrado."), true, &ibge);
    // Set last, so a refused code leaves the provisional key in place.
    d.FieldByName(QStringLiteral("muncod")).SetValue(ibge.Value());
}

void VerificaExclusaoMun(TDataSet &d)
{
    const Variant codigo = d.FieldByName(QStringLiteral("muncod")).Value();
    // One row is enough to prove use, hence the limit. Parties are checked first, so a
    // municipality used by both a party and a locality is refused with the party text.
    if (ExisteRegistroSQL(QStringLiteral("select parmuncod from par where parmuncod = :0 limit 1"),
                          codigo))
        throw Exception(
            QStringLiteral("Exclusão Rejeitada. Município está sendo utilizado em Parceiros!"));
    if (ExisteRegistroSQL(QStringLiteral("select locmuncod from loc where locmuncod = :0 limit 1"),
                          codigo))
        throw Exception(
            QStringLiteral("Exclusão Rejeitada. Município está sendo utilizado em Localidades!"));
}

TDMCadastroCRM::TConfiguracao ConfiguracaoMun()
{
    TDMCadastroCRM::TConfiguracao c;
    c.Tabela = QStringLiteral("mun");
    c.Chave = QStringLiteral("muncod");
    c.CampoFoco = QStringLiteral("mundes");
    c.NomeQuery = QStringLiteral("QMun");
    c.NomeFonte = QStringLiteral("DsMun");
    c.NomeUpdate = QStringLiteral("USMun");
    c.DeclaraCampos = &DeclaraCamposMun;
    c.ChaveNova = &ChaveMun;
    c.AntesExcluir = &VerificaExclusaoMun;
    return c;
}

} // namespace

TDMMun::TDMMun(QObject *owner) : TDMCadastroCRM(ConfiguracaoMun(), owner) {}
