/*
 * Builds the record screen of the table agrupamento from a configuration and four bound edits. The
 * constructor fills a TConfiguracaoCadastro, passes it to MontaCadastro and then lays out one
 * label and edit per field, all on the source given by ObtemDataSource. That method creates the
 * data module on its first call, so it does not matter which caller comes first.
 */
#include "products/FormAgrup.h"

#include "core/controls/CompCtrl.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"
#include "products/CamposCadastroProduto.h"
#include "products/DMAgrup.h"

#include <QGridLayout>

QPointer<TFormAgrup> FormAgrup;

TFormAgrup::TFormAgrup(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormAgrup"));
    SetCaption(QStringLiteral("Cadastro de Agrupamento"));
    SetKeyPreview(true);
    resize(600, 260);

    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("CADASTRO DE AGRUPAMENTO[v16.08.29.01]");
    c.DicaListagem = QStringLiteral("Listagem de Agrupamentos");
    c.PainelCodigo = pcBarra;
    c.CampoChave = QStringLiteral("agr_id");
    c.CampoDescricao = QStringLiteral("agr_prodes");
    c.ObjetoExclusao = QStringLiteral("o Agrupamento");
    c.SQLBusca = QStringLiteral("select agr_id,agr_prodes from agrupamento where agr_prodes like "
                                ":0 order by agr_prodes");
    c.CampoFocoBusca = QStringLiteral("agr_prodes");
    c.TituloListagem = QStringLiteral("Aplicações");
    c.SQLListagem = QStringLiteral("select agr_id,agr_prodes from agrupamento order by agr_prodes");
    MontaCadastro(*this, c);

    TDataSource *fonte = ObtemDataSource();
    auto *grade = new QGridLayout(Cliente());
    // Builds one row and returns its edit for the member to keep. The label name given here
    // becomes an object name that the findChild calls below rely on.
    auto linha = [&](int numero, const char *rotulo, const QString &texto, const char *nome,
                     const char *campo, int tamanho) {
        CriaRotuloGrade(grade, numero, QString::fromLatin1(rotulo), texto);
        TDBEdit *edit = CriaDBEditCampo(Cliente(), fonte, QString::fromLatin1(nome),
                                        QString::fromLatin1(campo), tamanho);
        grade->addWidget(edit, numero, 1);
        TCompCtrl::Cria(edit)->AceitarMaiusculas();
        return edit;
    };
    DBEditDescricao = linha(0, "LabelDescricao", QStringLiteral("Descrição"), "DBEditDescricao",
                            "agr_prodes", 254);
    DBEditEmbalagem = linha(1, "LabelEmbalagem", QStringLiteral("Embalagem"), "DBEditEmbalagem",
                            "agr_embalagem", 254);
    DBEditUnidade =
        linha(2, "LabelUnidade", QStringLiteral("Unidade"), "DBEditUnidade", "agr_un", 6);
    DBEditReferencia = linha(3, "LabelReferencia", QStringLiteral("Referência"), "DBEditReferencia",
                             "agr_ref", 254);
    // The labels are made inside CriaRotuloGrade, so they are fetched back by name; a name unlike
    // the one given to linha would leave the pointer null.
    LabelDescricao = findChild<TLabel *>(QStringLiteral("LabelDescricao"));
    LabelEmbalagem = findChild<TLabel *>(QStringLiteral("LabelEmbalagem"));
    LabelUnidade = findChild<TLabel *>(QStringLiteral("LabelUnidade"));
    LabelReferencia = findChild<TLabel *>(QStringLiteral("LabelReferencia"));
    grade->setColumnStretch(1, 1);
    // The empty row 4 takes the spare height and keeps rows 0 to 3 at the top.
    grade->setRowStretch(4, 1);
}

TFormAgrup::~TFormAgrup() = default;

TDataSource *TFormAgrup::ObtemDataSource()
{
    // One module serves all callers, so they share the same current record.
    if (!dmAgrup_)
        dmAgrup_ = new TDMAgrup(this);
    return dmAgrup_->DsAgrup;
}
