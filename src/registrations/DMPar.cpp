/*
 * Builds one cached, updatable dataset over par and the handlers that guard it. A single column
 * table feeds the select list, the field declarations and the insert and update statements, so
 * these agree on names and order. The query takes the party code as :0. A post checks and
 * completes the row in the cache, from where the update object's statements write it when the
 * cache is applied. A delete is stopped before the row leaves the dataset.
 */
#include "registrations/DMPar.h"
#include "registrations/CodigoParceiro.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/listings/EstadoLookup.h"
#include "core/text/Texto.h"
#include "core/validation/Documentos.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"

#include <QDateTime>
#include <QStringList>

namespace {

// One column of par, as the statements and the field declaration need it. An entry added to the
// table below reaches the select, the insert and the update together, so the column has to exist
// in par.
struct ColunaParceiro
{
    // Also serves as parameter name: parcod yields :parcod. It is read as Latin-1, so it has to
    // stay plain ASCII.
    const char *nome;
    TFieldType tipo;
    // Passed to AddField as the field size. Text columns give one; the integer and date columns
    // pass 0.
    int tamanho;
    // Read with fromUtf8, unlike the name, because the labels carry accents.
    const char *rotulo;
    bool obrigatorio;
};

// The columns the module keeps, in the order of the statements.
const ColunaParceiro colunas[] = {
    {"parcod", ftInteger, 0, "Código", false},
    {"parcnpjcpf", ftString, 18, "CNPJ", true},
    {"parierg", ftString, 20, "Inscrição Estadual", false},
    {"pardes", ftString, 120, "Descrição", true},
    {"parfan", ftString, 120, "Fantasia", true},
    {"parrua", ftString, 80, "Rua", false},
    {"parbai", ftString, 40, "Bairro", false},
    {"parmuncod", ftInteger, 0, "Município", true},
    {"parcep", ftString, 10, "CEP", false},
    {"parfone", ftString, 15, "Fone", false},
    {"parfax", ftString, 15, "Fone 2", false},
    {"parcel", ftString, 15, "Cel", false},
    {"paremail", ftString, 254, "Email", false},
    {"parwww", ftString, 50, "www", false},
    {"pardcad", ftDate, 0, "Data Cadastro", false},
    {"pardua", ftDate, 0, "Data Última Alteração", false},
    {"parsit", ftString, 1, "Situação", false},
    {"par_inscr_produtor", ftString, 50, "par_inscr_produtor", false},
    {"pardianasc", ftInteger, 0, "pardianasc", false},
    {"parmesnasc", ftInteger, 0, "parmesnasc", false},
    {"paranonasc", ftInteger, 0, "paranonasc", false},
    {"parrg", ftString, 254, "parrg", false},
    {"parrgorg", ftString, 254, "parrgorg", false},
    {"parrguf", ftString, 254, "parrguf", false},
    {"parrgdemi", ftDate, 0, "Dt Emissão RG", false},
    {"pardddfone", ftString, 10, "pardddfone", false},
    {"pardddfax", ftString, 10, "pardddfax", false},
    {"pardddcel", ftString, 10, "pardddcel", false},
    {"parim", ftString, 254, "parim", false},
    {"par_end_numero", ftString, 254, "par_end_numero", false},
    {"par_end_complemento", ftString, 254, "par_end_complemento", false},
    {"parpaiscod", ftInteger, 0, "País", true},
    {"pariest", ftString, 20, "pariest", false},
};

} // namespace

TDMPar::TDMPar(QObject *owner) : QObject(owner)
{
    // Any number of screens may hold one.
    setObjectName(QString());

    // The three lists grow in one pass, so the n-th column of the insert meets the n-th parameter.
    // For pardes they gain "pardes", ":pardes" and "pardes = :pardes".
    QStringList nomes, parametros, atribuicoes;
    for (const ColunaParceiro &c : colunas) {
        const QString nome = QString::fromLatin1(c.nome);
        nomes << nome;
        parametros << QLatin1Char(':') + nome;
        atribuicoes << nome + QStringLiteral(" = :") + nome;
    }

    QPar = new TQuery(&dbvux(), this);
    QPar->setObjectName(QStringLiteral("QPar"));
    QPar->SQL().SetText(QStringLiteral("select ") + nomes.join(QStringLiteral(", ")) +
                        QStringLiteral(" from par where parcod = :0"));
    for (const ColunaParceiro &c : colunas) {
        TField &campo = QPar->AddField(QString::fromLatin1(c.nome), c.tipo, c.tamanho)
                            .SetDisplayLabel(QString::fromUtf8(c.rotulo))
                            .SetRequired(c.obrigatorio);
        // Of the three date columns, pardcad and pardua get the mask; parrgdemi is the one left
        // without it.
        if (c.tipo == ftDate && QString::fromLatin1(c.nome) != QLatin1String("parrgdemi"))
            campo.SetEditMask(QStringLiteral("!99/99/0000;1;_"));
    }
    QPar->FieldByName(QStringLiteral("parcep")).SetEditMask(QStringLiteral("99.999\\-999;1;_"));
    QPar->SetCachedUpdates(true);

    UsPar = new TUpdateSQL(this);
    UsPar->setObjectName(QStringLiteral("UsPar"));
    UsPar->InsertSQL().SetText(QStringLiteral("insert into par (") +
                               nomes.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                               parametros.join(QStringLiteral(", ")) + QLatin1Char(')'));
    // The row is located by the key as it was read (OLD_), not by the value now in the field.
    UsPar->ModifySQL().SetText(QStringLiteral("update par set ") +
                               atribuicoes.join(QStringLiteral(", ")) +
                               QStringLiteral(" where parcod = :OLD_parcod"));
    UsPar->DeleteSQL().SetText(QStringLiteral("delete from par where parcod = :OLD_parcod"));
    QPar->SetUpdateObject(UsPar);

    DsPar = new TDataSource(this);
    DsPar->setObjectName(QStringLiteral("DsPar"));
    DsPar->SetDataSet(QPar);

    QPar->OnNewRecord = {this, [this](TDataSet &d) { QParNewRecord(d); }};
    QPar->BeforePost = {this, [this](TDataSet &d) { QParBeforePost(d); }};
    QPar->BeforeDelete = {this, [this](TDataSet &d) { QParBeforeDelete(d); }};
    QPar->AfterScroll = {this, [this](TDataSet &d) { QParAfterScroll(d); }};
}

TDMPar::~TDMPar() = default;

void TDMPar::QParNewRecord(TDataSet &dataSet)
{
    TField &documento = dataSet.FieldByName(QStringLiteral("parcnpjcpf"));
    FocaCampoCodigo(&documento);
    // A placeholder: QParBeforePost puts the drawn code in its place on the insert.
    dataSet.FieldByName(QStringLiteral("parcod")).SetAsInteger(0);
    documento.SetEditMask(QString());
    dataSet.FieldByName(QStringLiteral("parsit")).SetAsString(QStringLiteral("A"));
}

// An edit only renews pardua and stops there. An insert goes on to the registration date, the
// document and the code.
void TDMPar::QParBeforePost(TDataSet &dataSet)
{
    // Comes before any change, so a post stopped here leaves the dates as they were and uses up no
    // code.
    VerificaCamposObrigatorios(*DsPar);

    TField &dua = dataSet.FieldByName(QStringLiteral("pardua"));
    dua.SetAsDateTime(QDateTime::currentDateTime());
    if (dataSet.State() != dsInsert)
        return;

    // Copied from pardua instead of reading the clock again, so both dates of a new row are equal.
    dataSet.FieldByName(QStringLiteral("pardcad")).SetValue(dua.Value());
    TField &documento = dataSet.FieldByName(QStringLiteral("parcnpjcpf"));
    // "12.345.678/0001-00" is stored as "12345678000100". The single "*" is left alone because
    // reducing it to letters and digits would leave nothing.
    if (documento.AsString() != QLatin1String("*"))
        documento.SetAsString(ExtraiAlfanumericosMaiusculos(documento.AsString()));

    dataSet.FieldByName(QStringLiteral("parcod")).SetAsLargeInt(NovoCodigoParceiro());
}

// Throwing before the delete takes place leaves the row where it was in the dataset.
void TDMPar::QParBeforeDelete(TDataSet &)
{
    throw Exception(QStringLiteral("Exclusão Rejeitada. Não é possível excluir um parceiro!"));
}

// The mask belongs to the field and not to the row, so it has to be chosen again whenever another
// row becomes current, also after a new row has cleared it.
void TDMPar::QParAfterScroll(TDataSet &dataSet)
{
    AplicaMascaraCPFCNPJ(dataSet.FieldByName(QStringLiteral("parcnpjcpf")));
}
