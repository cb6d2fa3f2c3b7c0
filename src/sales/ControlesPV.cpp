/*
 * Builds the widgets, queries and pvi statements that the order screens share. The small builders
 * create a control under the given parent, name it and bind it to a data source and field; the
 * larger ones, such as the code row and the totals strip, are assembled from them. Queries are
 * created here with their SQL but not opened. The money fields declared by
 * CamposCalculadosDinheiroPV have to exist on a dataset before CalculaValoresItemPV fills them.
 */
#include "sales/ControlesPV.h"

#include <QGridLayout>
#include <QStringList>

#include "core/data/Conexao.h"
#include "core/text/Valores.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"

TEdit *CriaExibicao(QWidget *pai, const QString &nome)
{
    auto *e = new TEdit(pai);
    e->SetName(nome);
    e->SetReadOnly(true);
    return e;
}

TDBRadioGroup *CriaTipoFretePV(QWidget *pai, TDataSource *fonte)
{
    auto *r = new TDBRadioGroup(pai);
    r->SetName(QStringLiteral("DBRadioGroupTipoFrete"));
    r->SetCaption(QStringLiteral("Tipo de Frete"));
    r->SetColumns(4);
    // Captions and stored values are added in pairs so that both lists keep the same index. The
    // index is not the value: "Sem Frete" is item 3 but stores "9".
    for (const auto &[item, valor] : std::initializer_list<std::pair<const char *, const char *>>{
             {"Emitente", "0"}, {"Destinatário", "1"}, {"Terceiros", "2"}, {"Sem Frete", "9"}}) {
        r->Items().Add(QString::fromUtf8(item));
        r->Values().Add(QString::fromLatin1(valor));
    }
    r->SetDataSource(fonte);
    r->SetDataField(QStringLiteral("pvtipofrete"));
    return r;
}

TDBCheckBox *CriaBloqueioPV(QWidget *pai, TDataSource *fonte, const QString &caption)
{
    auto *c = new TDBCheckBox(pai);
    c->SetName(QStringLiteral("DBCheckBoxBloq"));
    c->SetCaption(caption);
    c->SetDataSource(fonte);
    c->SetDataField(QStringLiteral("pvbloq"));
    c->SetValueChecked(QStringLiteral("S"));
    c->SetValueUnchecked(QStringLiteral("N"));
    c->SetReadOnly(true);
    return c;
}

// The layout is installed on the panel itself, and Qt accepts one layout per widget, so the panel
// must arrive without one.
TFaixaTotaisPV::TFaixaTotaisPV(QWidget *painel, TDataSource *fonte)
    : painel_(painel), grade_(new QGridLayout(painel)), fonte_(fonte)
{
}

// The order of calls is the order on the screen: the first control takes column 0, the third
// column 2. The caption goes in row 0 and the control in row 1.
void TFaixaTotaisPV::Poe(const char *rotulo, QWidget *controle)
{
    grade_->addWidget(new TLabel(QString::fromUtf8(rotulo), painel_), 0, coluna_);
    // The column advances here, after the caption has used it; advancing earlier would put the
    // control one column to the right of its caption.
    grade_->addWidget(controle, 1, coluna_++);
}

// Bound to no data source: the calling screen has to move the value in and out through the
// returned pointer.
TEdit *TFaixaTotaisPV::Edit(const char *nome, const char *rotulo)
{
    auto *e = new TEdit(painel_);
    e->SetName(QString::fromLatin1(nome));
    Poe(rotulo, e);
    return e;
}

TEdit *TFaixaTotaisPV::Exibicao(const char *nome, const char *rotulo)
{
    TEdit *e = CriaExibicao(painel_, QString::fromLatin1(nome));
    Poe(rotulo, e);
    return e;
}

TDBEdit *TFaixaTotaisPV::Campo(const char *nome, const char *campo, const char *rotulo, bool dica)
{
    // No width is passed, so the default 0 sets no maximum and the grid layout decides the size.
    TDBEdit *e =
        CriaCampoPV(painel_, QString::fromLatin1(nome), fonte_, QString::fromLatin1(campo));
    if (dica)
        e->SetHint(QStringLiteral("Este valor de desconto será aplicado proporcionalmente nos "
                                  "Itens da Nota Fiscal"));
    Poe(rotulo, e);
    return e;
}

TDBGrid *CriaGradeLeitura(QWidget *pai, const QString &nome, TDataSource *fonte)
{
    auto *g = new TDBGrid(pai);
    g->SetName(nome);
    g->SetDataSource(fonte);
    g->SetReadOnly(true);
    return g;
}

// Appends to the columns the grid already has, so a second call continues after the first. Titles
// are read as UTF-8 because they carry accents; as Latin-1, "Razão" would show two wrong
// characters in place of "ã".
void AdicionaColunas(TDBGrid &grade,
                     std::initializer_list<std::pair<const char *, const char *>> colunas)
{
    for (const auto &[campo, titulo] : colunas) {
        TColumn *c = grade.Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
    }
}

TDBGrid *CriaGradeNotasHistoricoPV(QWidget *pai, TDataSource *fonte)
{
    TDBGrid *grade = CriaGradeLeitura(pai, QStringLiteral("DBGridNF"), fonte);
    AdicionaColunas(*grade, {{"nfempparcod", "Empresa"},
                             {"parcod", "Cliente"},
                             {"pardes", "Razão Social"},
                             {"nfdemi", "D.Emissão"},
                             {"nfnum", "NF"},
                             {"nfserie", "Série"},
                             {"nfvc", "Valor"},
                             {"nfsta", "Sta"},
                             {"nfopnfcod", "Opnf.Cód"},
                             {"opnfdes", "Opnf.Descrição"},
                             {"opnftopnfcod", "Opnf.Tipo"}});
    return grade;
}

void DeclaraCamposDinheiro(TQuery &consulta, std::initializer_list<const char *> campos)
{
    const QString formato = QStringLiteral("#,##0.00");
    for (const char *c : campos)
        consulta.AddField(QString::fromLatin1(c), ftFloat)
            .SetDisplayFormat(formato)
            .SetEditFormat(formato);
}

TDBEdit *CriaCampoPV(QWidget *pai, const QString &nome, TDataSource *fonte, const QString &campo,
                     int largura)
{
    auto *e = new TDBEdit(pai);
    e->SetName(nome);
    e->SetDataSource(fonte);
    e->SetDataField(campo);
    // Zero or less means no limit; the code rows pass 90.
    if (largura > 0)
        e->setMaximumWidth(largura);
    return e;
}

TBitBtn *CriaBotaoPV(QWidget *pai, const QString &nome, const QString &caption)
{
    auto *b = new TBitBtn(pai);
    b->SetName(nome);
    b->SetCaption(caption);
    // The length of the caption picks the width: "..." has three characters and gets 26 pixels,
    // while four or more get 120.
    b->setMaximumWidth(caption.size() > 3 ? 120 : 26);
    return b;
}

// This key leaves out pviseq, so it names a single line as long as the order holds a product once
// per pviuvessegcod. Screens that repeat a product need the overload below with
// ChaveLinhaSequenciaPV.
void MontaComandosItensPV(TUpdateSQL &us, std::initializer_list<const char *> colunas)
{
    MontaComandosItensPV(
        us, colunas,
        QStringLiteral(" where pvipvempparcod = :OLD_pvipvempparcod and pvipvcod = "
                       ":OLD_pvipvcod and pviprocod = :OLD_pviprocod and "
                       "pviuvessegcod = :OLD_pviuvessegcod"),
        {});
}

// Begins with a space because it is joined directly to the set list or to "delete from pvi". The
// :OLD_ values are those read from the database, so the row is still found after one of its key
// columns is edited.
const QString ChaveLinhaSequenciaPV =
    QStringLiteral(" where pvipvempparcod = :OLD_pvipvempparcod and pvipvcod = :OLD_pvipvcod and "
                   "pviuvecod = :OLD_pviuvecod and pviseq = :OLD_pviseq");

// With colunas pviqtde and pvivv and soInsercao pviseq, the update sets pviqtde = :pviqtde, pvivv
// = :pvivv, and the insert lists pviqtde, pvivv, pviseq with their three parameters. At least one
// entry in colunas is required, or the update would have an empty set list.
void MontaComandosItensPV(TUpdateSQL &us, std::initializer_list<const char *> colunas,
                          const QString &chave, std::initializer_list<const char *> soInsercao,
                          const QString &exclusao)
{
    QStringList sets;
    QStringList nomes;
    for (const char *c : colunas) {
        const QString nome = QString::fromLatin1(c);
        sets << nome + QStringLiteral(" = :") + nome;
        nomes << nome;
    }
    // Added to the names but not to sets, which keeps these columns out of the update.
    for (const char *c : soInsercao)
        nomes << QString::fromLatin1(c);
    // Derived from the finished name list, so columns and parameters agree in number and order.
    QStringList valores;
    for (const QString &nome : nomes)
        valores << QLatin1Char(':') + nome;
    us.ModifySQL().SetText(QStringLiteral("update pvi set ") + sets.join(QStringLiteral(", ")) +
                           chave);
    us.InsertSQL().SetText(QStringLiteral("insert into pvi (") + nomes.join(QStringLiteral(", ")) +
                           QStringLiteral(") values (") + valores.join(QStringLiteral(", ")) +
                           QStringLiteral(")"));
    // A given exclusao replaces the whole clause, so it must bring its own leading space and
    // "where".
    us.DeleteSQL().SetText(QStringLiteral("delete from pvi") +
                           (exclusao.isEmpty() ? chave : exclusao));
}

// The struct holds plain pointers for the screen's use; the widgets belong to pai. The button
// takes the default "..." caption and therefore the narrow width.
TLinhaCodigoPV CriaLinhaCodigoPV(QGridLayout *grade, int linha, QWidget *pai, TDataSource *fonte,
                                 const char *rotulo, const char *nome, const char *campo,
                                 const char *botao, const char *descricao)
{
    TLinhaCodigoPV l;
    l.Rotulo = new TLabel(QString::fromUtf8(rotulo), pai);
    l.Codigo = CriaCampoPV(pai, QString::fromLatin1(nome), fonte, QString::fromLatin1(campo), 90);
    l.Botao = CriaBotaoPV(pai, QString::fromLatin1(botao));
    l.Descricao = CriaExibicao(pai, QString::fromLatin1(descricao));
    grade->addWidget(l.Rotulo, linha, 0);
    grade->addWidget(l.Codigo, linha, 1);
    grade->addWidget(l.Botao, linha, 2);
    grade->addWidget(l.Descricao, linha, 3);
    return l;
}

// Query and source both belong to dono. The pointer passed as fonte is overwritten with the new
// source, and the caller still has to set any parameters and open the query.
TQuery *CriaLeituraPV(QObject *dono, const char *nome, const char *nomeFonte, const QString &sql,
                      TDataSource *&fonte)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SQL().SetText(sql);
    fonte = new TDataSource(dono);
    fonte->setObjectName(QString::fromLatin1(nomeFonte));
    fonte->SetDataSet(q);
    return q;
}

// Label and format are tested by their first character, so pass an empty string, not a null
// pointer, to leave one out.
TField &CampoRotuladoPV(TQuery &consulta, const char *nome, TFieldType tipo, const char *rotulo,
                        const char *formato)
{
    TField &f = consulta.AddField(QString::fromLatin1(nome), tipo);
    if (*rotulo)
        f.SetDisplayLabel(QString::fromUtf8(rotulo));
    if (*formato)
        f.SetDisplayFormat(QString::fromLatin1(formato));
    return f;
}

// With pviqtde 3, pviqtdeate 2, pvivv 50, pvivvate 45 and pviuvemult 12: ValorTotal 135,
// VlTotalAte 90, ValorUnit 3.75, Desconto 5 and DescontoPerc 10.
void CalculaValoresItemPV(TDataSet &d)
{
    auto valor = [&d](const char *campo) {
        return d.FieldByName(QString::fromLatin1(campo)).AsFloat();
    };
    const double qtde = valor("pviqtde");
    const double vv = valor("pvivv");
    const double vvate = valor("pvivvate");
    const double mult = valor("pviuvemult");
    // The two totals are stored unrounded; two decimals appear through the display mask alone.
    d.FieldByName(QStringLiteral("ValorTotal")).SetAsFloat(qtde * vvate);
    d.FieldByName(QStringLiteral("VlTotalAte")).SetAsFloat(valor("pviqtdeate") * vvate);
    d.FieldByName(QStringLiteral("ValorUnit"))
        .SetAsFloat(mult > 0 ? ArredondaDuasCasas(vvate / mult) : 0);
    // A pvivvate above pvivv gives a negative discount: 40 against 45 yields -5 and -12.5 percent.
    d.FieldByName(QStringLiteral("Desconto")).SetAsFloat(ArredondaDuasCasas(vv - vvate));
    // Worked out from the unrounded difference rather than from Desconto, so rounding happens
    // once. The test on vv prevents a division by zero.
    d.FieldByName(QStringLiteral("DescontoPerc"))
        .SetAsFloat(vv > 0 ? ArredondaDuasCasas((vv - vvate) / vv * 100) : 0);
}

// These names are calculated fields, not columns of the select, unlike those of
// DeclaraCamposDinheiro; they get no edit mask.
void CamposCalculadosDinheiroPV(TQuery &consulta,
                                std::initializer_list<std::pair<const char *, const char *>> campos)
{
    for (const auto &[nome, rotulo] : campos)
        consulta.AddCalcField(QString::fromLatin1(nome), ftFloat)
            .SetDisplayLabel(QString::fromUtf8(rotulo))
            .SetDisplayFormat(QStringLiteral("#,##0.00"));
}
