/*
 * Sets up the registration screen for gate services, each with a description and a value. The form
 * has no button handlers of its own: the constructor declares the query, its fields and its delete
 * statement, then describes the table and the screen in two structures that the shared
 * registration routines work from. The order runs from data to screen, because the events, the
 * configuration and the edits all take the query or its data source.
 */
#include "transport/gate/FormServicoDePortaria.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/forms/RotinasCadastro.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>

QPointer<TFormServicoDePortaria> FormServicoDePortaria;

TFormServicoDePortaria::TFormServicoDePortaria(QWidget *parent) : TFormTabelaSimples(parent)
{
    setObjectName(QStringLiteral("FormServicoDePortaria"));
    SetCaption(QStringLiteral("Serviço de Portaria"));
    SetKeyPreview(true); // Enter moves to the next field
    resize(560, 220);

    // Loads a single service by its code; the search by description uses the separate SQLBusca
    // below.
    QServicoPortaria = new TQuery(&dbvux(), this);
    QServicoPortaria->setObjectName(QStringLiteral("QServicoPortaria"));
    QServicoPortaria->SQL().SetText(QStringLiteral(
        "select servportcod, servportdes, servportvl from servicoportaria where servportcod = :0"));
    // Unlike the other two fields, the code is not marked required; a sequence is named for it in
    // the table description below.
    QServicoPortaria->AddField(QStringLiteral("servportcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    // The size of 200 is repeated in DBEditDescricao, so change both together.
    QServicoPortaria->AddField(QStringLiteral("servportdes"), ftString, 200)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    // The format shows at least two digits before the decimal separator and two after it: 5
    // appears as 05.00 and 1234.5 as 1,234.50, with the separators of the locale.
    QServicoPortaria->AddField(QStringLiteral("servportvl"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Valor"))
        .SetDisplayFormat(QStringLiteral("#,#00.00"))
        .SetRequired(true);
    // Posts stay in memory until the updates are applied, which is when the update object's
    // statements are used.
    QServicoPortaria->SetCachedUpdates(true);
    // The delete uses the OLD_ value of the key, meaning the code as it was loaded, so it targets
    // the stored row.
    auto *us = new TUpdateSQL(this);
    us->setObjectName(QStringLiteral("USServicoPortaria"));
    // Insert and update are built from the fields before every post.
    us->DeleteSQL().SetText(
        QStringLiteral("delete from servicoportaria where servportcod = :OLD_servportcod"));
    QServicoPortaria->SetUpdateObject(us);
    DsServicoPortaria =
        CriaFonteCadastro(this, QStringLiteral("DsServicoPortaria"), QServicoPortaria);

    // These names must match the table and the fields declared above, since the shared routines
    // receive them only as text.
    TTabelaSimples tabela;
    tabela.Tabela = QStringLiteral("servicoportaria");
    tabela.Chave = QStringLiteral("servportcod");
    tabela.Sequencia = QStringLiteral("servicoportaria_servportcod_seq");
    tabela.PrimeiroCampo = QStringLiteral("servportdes");
    // The callback holds a guarded pointer instead of this, so it returns null once the form is
    // gone rather than a dangling address.
    QPointer<TFormServicoDePortaria> self(this);
    LigaEventosTabelaSimples(this, QServicoPortaria, DsServicoPortaria, tabela,
                             [self]() -> TFormTabelaSimples * { return self.data(); });

    TConfiguracao configuracao;
    configuracao.Titulo = QStringLiteral("SERVIÇO DE PORTARIA [v17.03.29.01]");
    configuracao.Botoes = bcEdicao;
    configuracao.CampoChave = QStringLiteral("servportcod");
    configuracao.CampoDescricao = QStringLiteral("servportdes");
    configuracao.ObjetoExclusao = QStringLiteral("o Serviço");
    // Returns the key and then the description, the same pair named in CampoChave and
    // CampoDescricao.
    configuracao.SQLBusca = QStringLiteral("select servportcod, servportdes from servicoportaria "
                                           "where servportdes like :0 order by servportdes");
    configuracao.CampoFocoBusca = QStringLiteral("servportdes");
    Configura(QServicoPortaria, DsServicoPortaria, configuracao);

    TabSheet1 = CriaPagina(QStringLiteral("Serviço de Portaria"));
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *grade = new QGridLayout(TabSheet1);
    // The field name binds the edit to the query's column, so it must be spelled as in AddField.
    DBEditDescricao =
        NovoDBEdit(TabSheet1, "DBEditDescricao", DsServicoPortaria, "servportdes", 200, 360);
    DBEditValor = NovoDBEdit(TabSheet1, "DBEditValor", DsServicoPortaria, "servportvl", 0, 110);
    grade->addWidget(new TLabel(QStringLiteral("Descrição"), TabSheet1), 0, 0);
    grade->addWidget(DBEditDescricao, 0, 1, Qt::AlignLeft);
    grade->addWidget(new TLabel(QStringLiteral("Valor"), TabSheet1), 1, 0);
    grade->addWidget(DBEditValor, 1, 1, Qt::AlignLeft);
    grade->setColumnStretch(1, 1);
    // Row 2 holds nothing; it absorbs the spare height so that rows 0 and 1 stay together at the
    // top.
    grade->setRowStretch(2, 1);
    TCompCtrl::Cria(DBEditDescricao)->AceitarMaiusculas();
    TCompCtrl::Cria(DBEditValor)->AceitarDecimal();
}

TFormServicoDePortaria::~TFormServicoDePortaria() = default;
