/*
 * Maintains quantity-discount policies as a header query and a ranges query, both with cached
 * updates and tied together by dqcod. Scrolling to a header reloads its ranges. Posting a header
 * validates it against those ranges, its own dates and the other active policies, and only then
 * numbers or stamps it. The static checks query the database directly, so they work without an
 * instance but do not see changes still waiting in a cache.
 */
#include "products/DMDescQtde.h"

#include "products/AtualizacaoColunas.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/EstadoLookup.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Variant.h"

#include <QStringList>

namespace {

// This one list builds both the select and the write statements, so a column added here is read
// and saved together. The handlers below look up the validity dates and the user and time stamps
// by name, so those columns must stay in it.
const QStringList ColunasDescQtde = {
    "dqcod",          "dqdescricao",  "dqprocod",       "dquvecod",     "dqsta",
    "dqtipo",         "dqfv",         "dqdtini",        "dqdtfim",      "dqempparcod",
    "dqloccod",       "dqplpgcod",    "dqpraccod",      "dqlpcod",      "dqatepzmedio",
    "dqcadusuparcod", "dqcadhorario", "dqaltusuparcod", "dqalthorario", "dqacao"};

// A null or absent field reads as 0, the same value that coalesce gives an empty packaging or
// price book in OutraPoliticaAtiva.
int Inteiro(const TDataSet &d, const char *campo)
{
    const TField *f = d.FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

} // namespace

TDMDescQtde::TDMDescQtde(QObject *owner) : QObject(owner)
{
    QDescQtde = new TQuery(&dbvux(), this);
    QDescQtde->setObjectName(QStringLiteral("QDescQtde"));
    // The policy's own columns (not the generated keys of its user stamps, which a copy must
    // not carry).
    QDescQtde->SQL().SetText(QStringLiteral("select ") + ListaColunasSQL(ColunasDescQtde) +
                             QStringLiteral("\nfrom descqtde\nwhere dqcod=:0 "));
    QDescQtde->AddField(QStringLiteral("dqcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QDescQtde->AddField(QStringLiteral("dqdescricao"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    QDescQtde->AddField(QStringLiteral("dqprocod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Produto"));
    QDescQtde->AddField(QStringLiteral("dquvecod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Embalagem"));
    QDescQtde->AddField(QStringLiteral("dqsta"), ftString, 1)
        .SetDisplayLabel(QStringLiteral("Status"));
    QDescQtde->AddField(QStringLiteral("dqtipo"), ftString, 1)
        .SetDisplayLabel(QStringLiteral("Tipo"));
    QDescQtde->AddField(QStringLiteral("dqfv"), ftString, 1);
    QDescQtde->AddField(QStringLiteral("dqempparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Empresa"));
    QDescQtde->AddField(QStringLiteral("dqplpgcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Plano de Pag."));
    QDescQtde->AddField(QStringLiteral("dqloccod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Localidade"));
    QDescQtde->AddField(QStringLiteral("dqlpcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Livro de Preços"));
    QDescQtde->AddField(QStringLiteral("dqpraccod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Praça"));
    QDescQtde->AddField(QStringLiteral("dqatepzmedio"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Prazo Médio"));
    QDescQtde->SetCachedUpdates(true);
    UsDescQtde = new TUpdateSQL(this);
    UsDescQtde->setObjectName(QStringLiteral("UsDescQtde"));
    // dqcod is itself among the written columns, so the row is located by its old value.
    MontaAtualizacaoColunas(*UsDescQtde, QStringLiteral("descqtde"), ColunasDescQtde,
                            QStringLiteral("dqcod = :OLD_dqcod"));
    QDescQtde->SetUpdateObject(UsDescQtde);
    DsDescQtde = CriaFonteCadastro(this, QStringLiteral("DsDescQtde"), QDescQtde);

    QDescQtdei = new TQuery(&dbvux(), this);
    QDescQtdei->setObjectName(QStringLiteral("QDescQtdei"));
    // QDescQtdeAfterScroll supplies :0 with the code of the current header.
    QDescQtdei->SQL().SetText(QStringLiteral("select *\nfrom descqtdei\nwhere dqidqcod = :0 "));
    QDescQtdei->AddField(QStringLiteral("dqidqcod"), ftInteger).SetVisible(false);
    QDescQtdei->AddField(QStringLiteral("dqiqtde"), ftInteger)
        .SetDisplayLabel(QStringLiteral("QT De (>=)"));
    QDescQtdei->AddField(QStringLiteral("dqiqtate"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Qt Até (<=) "));
    QDescQtdei->AddField(QStringLiteral("dqitaxa"), ftFloat)
        .SetDisplayLabel(QStringLiteral("% Desconto"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    QDescQtdei->AddField(QStringLiteral("dqivl"), ftFloat)
        .SetDisplayLabel(QStringLiteral("R$ Valor"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    QDescQtdei->SetCachedUpdates(true);
    UsDescQtdei = new TUpdateSQL(this);
    UsDescQtdei->setObjectName(QStringLiteral("UsDescQtdei"));
    // A range is located by its policy and both bounds as they were read, because the bounds
    // themselves can be edited. Changing 10 to 19 into 10 to 24 updates the row whose dqiqtate is
    // still 19. The update and the delete share this condition.
    const QString chave = QStringLiteral(" where dqidqcod = :OLD_dqidqcod and dqiqtde = "
                                         ":OLD_dqiqtde and dqiqtate = :OLD_dqiqtate");
    UsDescQtdei->InsertSQL().SetText(
        QStringLiteral("insert into descqtdei (dqidqcod, dqiqtde, dqiqtate, dqitaxa, dqivl) "
                       "values (:dqidqcod, :dqiqtde, :dqiqtate, :dqitaxa, :dqivl)"));
    UsDescQtdei->ModifySQL().SetText(
        QStringLiteral("update descqtdei set dqidqcod = :dqidqcod, dqiqtde = :dqiqtde, "
                       "dqiqtate = :dqiqtate, dqitaxa = :dqitaxa, dqivl = :dqivl") +
        chave);
    UsDescQtdei->DeleteSQL().SetText(QStringLiteral("delete from descqtdei") + chave);
    QDescQtdei->SetUpdateObject(UsDescQtdei);
    DsDescQtdei = CriaFonteCadastro(this, QStringLiteral("DsDescQtdei"), QDescQtdei);

    QDescQtde->OnNewRecord = {this, [this](TDataSet &d) { QDescQtdeNewRecord(d); }};
    QDescQtde->BeforePost = {this, [this](TDataSet &d) { QDescQtdeBeforePost(d); }};
    QDescQtde->AfterScroll = {this, [this](TDataSet &d) { QDescQtdeAfterScroll(d); }};
}

TDMDescQtde::~TDMDescQtde() = default;

// Looks for one order line that uses the policy. The inner joins mean that a line counts only if
// its customer, product and packaging rows exist. Code 0, carried by a policy not yet numbered,
// cannot match because the statement also requires pvidescqtdecod > 0.
bool TDMDescQtde::PoliticaEmUso(int codigo, QString *mensagem)
{
    const Variant linha = RetornaValorSQL(
        QStringLiteral("select pvcod,pvcliparcod,pardes,procod,prodes as descricao from pv      "
                       "join par on parcod = pvcliparcod      join pvi on pvcod = pvipvcod       "
                       "           and pvempparcod = pvipvempparcod      join pro on procod = "
                       "pviprocod     join uve on uveprocod = pviprocod                  and "
                       "uvecod = pviuvecod where pvidescqtdecod > 0 and pvsta <> 'EX' and "
                       "pvidescqtdecod =:0 limit 1"),
        Variant(codigo));
    // The array test must come before the indexing, since a result that is not an array has no
    // columns to read.
    if (!linha.IsArray() || linha[0].AsInteger() <= 0)
        return false;
    // The indexes follow the select list: 0 is the order, 3 the product code and 4 its
    // description. When the policy is not in use the caller's text is left untouched.
    if (mensagem)
        *mensagem = QStringLiteral("Essa Política já está sendo utilizada.\r\nPedido : ") +
                    linha[0].AsString() + QStringLiteral("\r\nProduto: ") + linha[3].AsString() +
                    QStringLiteral(" - ") + linha[4].AsString();
    return true;
}

bool TDMDescQtde::PoliticaEmUso(QString *mensagem) const
{
    return PoliticaEmUso(Inteiro(*QDescQtde, "dqcod"), mensagem);
}

int TDMDescQtde::OutraPoliticaAtiva(int codigo, int produto, int embalagem, int livro)
{
    // The values are bound in the order of the placeholders, which differs from the order of the
    // arguments. For product 100 with packaging 0 and book 0, the coalesce also matches rows where
    // those columns are null. Validity dates are not compared, so two active policies for the same
    // product, packaging and book clash even if their periods do not overlap. With several matches
    // the lowest code is returned.
    return RetornaValorSQL(
               QStringLiteral("select coalesce(dqcod,0) from descqtde where dqsta = 'A' and "
                              "dqprocod = :0 and coalesce(dquvecod, 0) = :1 and dqcod <> :2 and "
                              "coalesce(dqlpcod, 0) = :3 order by dqcod limit 1"),
               VarArrayOf({produto, embalagem, codigo, livro}))
        .AsInteger();
}

QString TDMDescQtde::MensagemOutraPoliticaAtiva(int codigo)
{
    return QStringLiteral("Já existe um Desconto por QTDE cadastrado para esse produto, cód: ") +
           QString::number(codigo);
}

void TDMDescQtde::QDescQtdeNewRecord(TDataSet &d)
{
    // QDescQtdeBeforePost takes this zero as the sign that no number has been drawn yet.
    d.FieldByName(QStringLiteral("dqcod")).SetAsInteger(0);
    d.FieldByName(QStringLiteral("dqcadusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    // "A" is the status that OutraPoliticaAtiva searches for, so a new policy counts as active
    // once it is saved.
    d.FieldByName(QStringLiteral("dqsta")).SetAsString(QStringLiteral("A"));
    d.FieldByName(QStringLiteral("dqtipo")).SetAsString(QStringLiteral("A"));
    d.FieldByName(QStringLiteral("dqfv")).SetAsString(QStringLiteral("S"));
    FocaCampoCodigo(d.FindField(QStringLiteral("dqdescricao")));
}

void TDMDescQtde::QDescQtdeBeforePost(TDataSet &d)
{
    // This looks at the open ranges query rather than the table, so ranges typed but not yet
    // written already count.
    if (QDescQtdei->IsEmpty())
        throw TExcecaoDataSet(
            QStringLiteral("Informe pelo menos um intervalo com sua respectiva taxa."), false,
            nullptr);
    // A validity that ends before it starts would never apply.
    const TField &inicio = d.FieldByName(QStringLiteral("dqdtini"));
    const TField &fim = d.FieldByName(QStringLiteral("dqdtfim"));
    // Either date may be empty, which leaves that side open. Equal dates pass and give a validity
    // of one day.
    if (!inicio.IsNull() && !fim.IsNull() && fim.AsDate() < inicio.AsDate())
        throw TExcecaoDataSet(QStringLiteral("A data final da vigência deve ser igual ou "
                                             "posterior à data inicial."),
                              false, nullptr);
    TField &codigo = d.FieldByName(QStringLiteral("dqcod"));
    // Passing the policy's own code keeps an edited policy from clashing with itself. A new one
    // passes 0, which excludes no numbered policy.
    const int outra =
        OutraPoliticaAtiva(codigo.IsNull() ? 0 : codigo.AsInteger(), Inteiro(d, "dqprocod"),
                           Inteiro(d, "dquvecod"), Inteiro(d, "dqlpcod"));
    if (outra > 0)
        throw TExcecaoDataSet(MensagemOutraPoliticaAtiva(outra), false, nullptr);
    const QDateTime agora = DataHoraServidor();
    // Both tests are needed. A row still in insert state whose dqcod is already filled keeps that
    // code and takes the alteration stamps, so posting it again draws no second number. All the
    // refusals come earlier, so a rejected policy uses up no sequence value.
    if (d.State() == dsInsert && Inteiro(d, "dqcod") == 0) {
        codigo.SetValue(RetornaValorSQL(QStringLiteral("select nextval ('descqtde_dqcod_seq')")));
        d.FieldByName(QStringLiteral("dqcadhorario")).SetAsDateTime(agora);
    } else {
        d.FieldByName(QStringLiteral("dqaltusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
        d.FieldByName(QStringLiteral("dqalthorario")).SetAsDateTime(agora);
    }
}

void TDMDescQtde::QDescQtdeAfterScroll(TDataSet &d)
{
    // An open query keeps the rows it was opened with, so it is closed, given the new code and
    // opened again. A header not yet numbered binds 0.
    QDescQtdei->Close();
    QDescQtdei->Params()[0].SetValue(Variant(Inteiro(d, "dqcod")));
    QDescQtdei->Open();
}
