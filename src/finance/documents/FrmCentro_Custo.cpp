/*
 * Maintains the tree of cost centres one record at a time and prints three levels of it. The
 * registration base class runs the editing over QueryCadastro; this class declares the fields,
 * lays out the controls, supplies the lookup of the superior centre and asks the model before a
 * deletion. For the printout three queries are chained by their scroll events: moving in QueryCC0
 * reopens QueryCC1 with the children of the current row, and moving in QueryCC1 does the same for
 * QueryCC2. FormCreate attaches the model that Regras hands out.
 */
#include "finance/documents/FrmCentro_Custo.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/DMImpressao.h"
#include "finance/documents/ModelosPlanoGerencial.h"
#include "finance/documents/ProjetosPlanoGerencial.h"
#include "finance/receivables/MontagemRegistros.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>

QPointer<TFrmCentro_Custo> FrmCentro_Custo;

namespace {

// One level of the tree printout: the centres of a superior (:0), or the roots.
TQuery *NovaQueryNivelCC(QObject *dono, const char *nome, const QString &condicao)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(QString::fromLatin1(nome));
    // The condition is pasted into the statement as it stands, so it has to be complete SQL. The
    // two child levels carry :0 in it, which AbreNivelCC binds; the root level has no parameter.
    q->SQL().SetText(QStringLiteral("select cc_id,cc_codigo,cc_descricao,case when cc_ativo = "
                                    "'N' then 'Não' else 'Sim' end as situacao from "
                                    "centro_custo where ") +
                     condicao + QStringLiteral(" order by cc_codigo,cc_descricao"));
    return q;
}

void AbreNivelCC(TDataSet &superior, TQuery *nivel)
{
    // Closing comes before the test, so a superior without rows leaves this level closed instead
    // of still holding the children of the previous superior.
    nivel->Close();
    if (superior.IsEmpty())
        return;
    nivel->Params()[0].SetValue(superior.FieldByName(QStringLiteral("cc_id")).Value());
    nivel->Open();
}

} // namespace

TFrmCentro_Custo::TFrmCentro_Custo(QWidget *parent) : TFormBaseCadastro(parent)
{
    setObjectName(QStringLiteral("FrmCentro_Custo"));
    SetCaption(QStringLiteral("Manutenção de Centro de Custos"));
    PanelTitulo->SetCaption(QStringLiteral("CENTRO DE CUSTOS [v25.06.03.02]"));

    QueryCadastro->SQL().SetText(QStringLiteral("select * from centro_custo where cc_id = :0"));
    QueryCadastro->AddField(QStringLiteral("cc_id"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryCadastro->AddField(QStringLiteral("cc_codigo"), ftString, 20)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryCadastro->AddField(QStringLiteral("cc_descricao"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    QueryCadastro->AddField(QStringLiteral("cc_nivel"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Nível"));
    QueryCadastro->AddField(QStringLiteral("cc_pai_id"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Centro Superior"));
    QueryCadastro->AddField(QStringLiteral("cc_ativo"), ftString, 1)
        .SetDisplayLabel(QStringLiteral("Ativo"));

    QWidget *campos = CamposCadastro();
    auto *grade = new QGridLayout(campos);
    DBEditDescricao = EditRegistro(campos, grade, 0, "DBEditDescricao", QStringLiteral("Descrição"),
                                   DsCadastro, "cc_descricao", 60);
    DBEditCodigo = EditRegistro(campos, grade, 1, "DBEditCodigo", QStringLiteral("Código"),
                                DsCadastro, "cc_codigo", 20);
    DBEditCodigo->setMaximumWidth(200);
    DBeditCCPaiCod = NovoDBEdit(campos, "DBeditCCPaiCod", DsCadastro, "cc_pai_id", 9, 80, false);
    // Read-only until a record is being edited; DsCadastroStateChange switches it together with
    // the list button.
    DBeditCCPaiCod->SetReadOnly(true);
    bbCCPai = NovoBotaoLista(campos, "bbCCPai",
                             QStringLiteral("Listagem de Centro de Custos Superiores"));
    Edit_cc_pai_Des = NovaDescricao(campos, "Edit_cc_pai_Des");
    auto *labelPai = new TLabel(QStringLiteral("Centro Superior"), campos);
    labelPai->setBuddy(DBeditCCPaiCod);
    grade->addWidget(labelPai, 2, 0);
    grade->addLayout(LinhaControles({DBeditCCPaiCod, bbCCPai, Edit_cc_pai_Des}), 2, 1);
    DBEditNivel = EditRegistro(campos, grade, 3, "DBEditNivel", QStringLiteral("Nível"), DsCadastro,
                               "cc_nivel", 0, false);
    DBEditNivel->SetReadOnly(true);
    DBEditNivel->setMaximumWidth(60);
    DBCheckBox16 =
        NovoDBCheck(campos, "DBCheckBox16", DsCadastro, "cc_ativo", QStringLiteral("Ativo"));
    grade->addWidget(DBCheckBox16, 4, 1);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(5, 1);

    TCriadorLookup::CreateComDataSet(
        DBeditCCPaiCod, {Edit_cc_pai_Des}, bbCCPai, QueryCadastro,
        [this](QObject *s, int tipo, QString &sql) { RetornaSQLLookup(s, tipo, sql); });

    // A null level counts as 0, so a centre saved without a level is printed as a root too.
    QueryCC0 = NovaQueryNivelCC(this, "RQCCC0", QStringLiteral("coalesce(cc_nivel, 0) = 0"));
    QueryCC1 = NovaQueryNivelCC(this, "RQCCC1", QStringLiteral("cc_pai_id = :0"));
    QueryCC2 = NovaQueryNivelCC(this, "RQCCC2", QStringLiteral("cc_pai_id = :0"));
    // QueryCC2 gets no scroll handler because it is the last printed level; centres below the
    // third level do not appear in the listing.
    QueryCC0->AfterScroll = {this, &TFrmCentro_Custo::QueryCC0AfterScroll};
    QueryCC1->AfterScroll = {this, &TFrmCentro_Custo::QueryCC1AfterScroll};
}

TFrmCentro_Custo::~TFrmCentro_Custo() = default;

ModeloCentroCusto &TFrmCentro_Custo::Regras() const
{
    // The cast is unchecked. It holds because FormCreate installs a ModeloCentroCusto, so this
    // must not be called before FormCreate has run.
    return static_cast<ModeloCentroCusto &>(*Modelo());
}

void TFrmCentro_Custo::FormCreate(QObject *sender)
{
    TFormBaseCadastro::FormCreate(sender);
    DefineModelo(ModeloBase::Criar<ModeloCentroCusto>(DsCadastro));
}

// Type 1 looks up the description of one code, type 2 lists centres by description; with another
// type the text in sql is left as it came. Both statements carry the same two limits, so a code
// typed by hand is held to the same rule as one picked from the list.
void TFrmCentro_Custo::RetornaSQLLookup(QObject *, int tipo, QString &sql) const
{
    // Both numbers are the program's own (the row's key, the company's configuration).
    const TField *chave = QueryCadastro->FindField(QStringLiteral("cc_id"));
    // A record that has no key yet uses 0, which makes the condition "cc_id <> 0".
    const QString proprio = QString::number(chave && !chave->IsNull() ? chave->AsInteger() : 0);
    // The comparison with this maximum is strict: with a maximum of 3, centres of levels 0, 1 and
    // 2 can be chosen as superior and those of level 3 cannot.
    const QString maximo = QString::number(Sessao.NivelMaximoCentroCusto);
    if (tipo == 1)
        sql = QStringLiteral("select cc_descricao from centro_custo where cc_id = :0 and cc_id "
                             "<> ") +
              proprio + QStringLiteral(" and cc_nivel < ") + maximo;
    else if (tipo == 2)
        sql = QStringLiteral("select cc_id as Codigo,cc_descricao,cc_codigo as Descricao from "
                             "centro_custo where  (cc_descricao like :0) and cc_id <> ") +
              proprio + QStringLiteral(" and cc_nivel < ") + maximo +
              QStringLiteral(" order by cc_descricao");
}

void TFrmCentro_Custo::DsCadastroStateChange(QObject *sender)
{
    TFormBaseCadastro::DsCadastroStateChange(sender);
    const bool editando = QueryCadastro->EmEdicao();
    DBeditCCPaiCod->SetReadOnly(!editando);
    bbCCPai->SetEnabled(editando);
}

void TFrmCentro_Custo::QueryCadastroAfterScroll(TDataSet &dataSet)
{
    TFormBaseCadastro::QueryCadastroAfterScroll(dataSet);
    // Cleared before the test, so that an empty or closed dataset does not keep showing the
    // superior of the record seen before.
    Edit_cc_pai_Des->Clear();
    if (!dataSet.Active() || dataSet.IsEmpty())
        return;
    Edit_cc_pai_Des->SetText(VarToStr(
        RetornaValorSQL(QStringLiteral("select cc_descricao from centro_custo where cc_id =:0 "),
                        dataSet.FieldByName(QStringLiteral("cc_pai_id")).Value())));
}

void TFrmCentro_Custo::tbExcluirClick(QObject *sender)
{
    if (!QueryCadastro->Active() || QueryCadastro->IsEmpty())
        return;
    // The model decides before the base class starts its own deletion. On a refusal its first
    // message is shown and the record stays.
    if (!Regras().PodeExcluir()) {
        MostraMensagem(Regras().ExtraiMensagens().value(0), MENS_ADVERTENCIA);
        return;
    }
    TFormBaseCadastro::tbExcluirClick(sender);
}

void TFrmCentro_Custo::QueryCC0AfterScroll(TDataSet &dataSet)
{
    AbreNivelCC(dataSet, QueryCC1);
}

void TFrmCentro_Custo::QueryCC1AfterScroll(TDataSet &dataSet)
{
    AbreNivelCC(dataSet, QueryCC2);
}

void TFrmCentro_Custo::tbListagemClick(QObject *)
{
    const auto fecha = [this] {
        QueryCC0->Close();
        QueryCC1->Close();
        QueryCC2->Close();
    };
    // Closed and reopened so that the listing reads the centres as they are now, not as an earlier
    // run left them.
    QueryCC0->Close();
    QueryCC0->Open();
    if (QueryCC0->IsEmpty()) {
        fecha();
        MostraMensagem(QStringLiteral("Nestas condições não há o que ser impresso."),
                       MENS_INFORMACAO);
        return;
    }
    try {
        TDMImpressao impressao;
        // The report is handed the three queries under the names it asks for. As it advances a
        // level, the scroll handlers reopen the level below, so each centre is followed by its own
        // children.
        impressao.ExecutarProjetoRave(ProjetoCentroCusto, {QStringLiteral("Data")},
                                      {DataExtensoEmpresaRave()},
                                      {{QStringLiteral("RQCCC0"), QueryCC0},
                                       {QStringLiteral("RQCCC1"), QueryCC1},
                                       {QStringLiteral("RQCCC2"), QueryCC2}});
    } catch (...) {
        // The queries are closed on a failure as well, and the exception goes on to the caller.
        fecha();
        throw;
    }
    fecha();
}
