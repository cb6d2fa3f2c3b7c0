#pragma once

#include "core/data/ModeloBase.h"
#include "core/forms/FormBaseCadastro.h"

#include <QList>
#include <QPointer>
#include <QString>

class TComboBox;
class TDBEdit;
class TDBGrid;
class TEdit;
class TGroupBox;
class TLabel;
class TPageControl;
class TTabSheet;

// The label layouts of the current company (layetiq): keys from "seq_layetiq", described by
// ledes; a new row belongs to the current company with letipo 0. Before a save the view must
// resolve to a table or view with a column procod (ResolveViewEtiqueta) and the layout must have
// at least one label column.
class ModeloLayEtiq : public ModeloBase
{
public:
    using ModeloBase::ModeloBase;

    void Configurar() override;
    void NovoRegistro(TDataSet &dataSet) override;
    void AntesGravar(TDataSet &dataSet) override;

    QString ClassName() const override { return QStringLiteral("ModeloLayEtiq"); }
};

// One detail list of a layout (texts, barcodes or boxes): its cached query, the entry strip that
// feeds it and the grid that shows it. The strip's edits are filled with their defaults when
// left empty; the row is found by its key (a field of the view, or the box's number).
struct TDetalheLayEtiq
{
    struct TEntrada
    {
        TEdit *Edit;
        QString Campo;
        QString Padrao;
    };

    TQuery *Query = nullptr;
    TUpdateSQL *Update = nullptr;
    TDataSource *Fonte = nullptr;
    TGroupBox *Faixa = nullptr; // the entry strip
    TDBGrid *Grade = nullptr;
    TComboBox *Orientacao = nullptr; // texts and barcodes
    TComboBox *CampoView = nullptr;  // texts and barcodes: the key
    TEdit *Numero = nullptr;         // boxes: the key
    QString CampoEmpresa, CampoLayout, CampoOrientacao, CampoChave;
    QList<TEntrada> Entradas;
    QString MensagemSemChave;
};

// "Layout de Etiqueta Zebra" (key "formlayetiqzebra", classic item "CadLayEtiqZebra"): a label
// layout's header (description, view, port, printer language, label columns and their distance)
// and, in three tabs, its texts, barcodes and lines or boxes, each typed in an entry strip and
// kept in the cache until the header is saved; header and details are written in one
// transaction, the details of a new layout under its new code. One instance.
class TFormLayEtiqZebra : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormLayEtiqZebra(QWidget *parent = nullptr);
    ~TFormLayEtiqZebra() override;

    TDBEdit *DBEditLeDes, *DBEditLeView, *DBEditLePorta, *DBEditLeColunas, *DBEditLeDifColunas;
    TComboBox *cbModelo;
    TPageControl *PageControl1;
    TTabSheet *TabTextos, *TabCodBarras, *TabCaixas;

    TQuery *QueryIT, *QueryICB, *QueryICX;
    TUpdateSQL *USIT, *USICB, *USICX;
    TDataSource *DsIT, *DsICB, *DsICX;
    TGroupBox *gbTextos, *gbCobBarras, *gbCaixas;
    TDBGrid *DBGridDocqui, *DBGrid1, *DBGrid2;

    TComboBox *cbITOrientacao, *cbITCampo;
    TEdit *EditITFonte, *EditITMultiplicadorH, *EditITMultiplicadorV, *EditITHorizontal,
        *EditITVertical, *EditITSubFonte, *EditITReverso;
    TComboBox *cbICBOrientacao, *cbICBCampo;
    TEdit *EditICBTipo, *EditICBLargBarraLarga, *EditICBLargBarraFina, *EditICBHorizontal,
        *EditICBVertical, *EditICBAltura, *EditICBExibeCodBarras;
    TEdit *EditICXHorizontal, *EditICXVertical, *EditICXLargura, *EditICXAltura,
        *EditICXEspessHorizontal, *EditICXEspessVertical, *EditICXNum;

    const TDetalheLayEtiq &Textos() const { return textos_; }
    const TDetalheLayEtiq &Barras() const { return barras_; }
    const TDetalheLayEtiq &Caixas() const { return caixas_; }

    void FormCreate(QObject *sender) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void DsCadastroStateChange(QObject *sender) override;
    void QueryCadastroAfterScroll(TDataSet &dataSet) override;
    void QueryCadastroBeforePost(TDataSet &dataSet) override;
    void QueryCadastroAfterPost(TDataSet &dataSet) override;
    void QueryCadastroAfterCancel(TDataSet &dataSet) override;
    void tbExcluirClick(QObject *sender) override;

    // The view's columns into both field choices; a view that does not resolve says so and
    // leaves them as they were. True when they were (re)loaded or there is no view.
    bool carregaCombos();
    void EditLeViewExit(QObject *sender);

    void IncluiIT();
    void IncluiICB();
    void IncluiICX();
    void DBGridDocquiDblClick(QObject *sender);
    void DBGrid1DblClick(QObject *sender);
    void DBGrid2DblClick(QObject *sender);
    void gbTextosExit(QObject *sender);
    void gbCobBarrasExit(QObject *sender);
    void gbCaixasExit(QObject *sender);

private:
    // The list's query (QueryXX, USXX, DsXX for prefix XX), strip layout and grid.
    void CriaDetalhe(TDetalheLayEtiq &d, const QString &tabela, const QString &prefixo,
                     const QString &nomeGrade, const QStringList &titulos, bool orientacao);
    void Inclui(TDetalheLayEtiq &d);
    void EscolheLinha(TDetalheLayEtiq &d);
    void LimpaFaixa(TDetalheLayEtiq &d);
    void AbreDetalhes();
    // Rows typed before a new layout's first save carry its company and new code.
    void LevaDetalhesParaLayout();

    TDetalheLayEtiq textos_, barras_, caixas_;
};

extern QPointer<TFormLayEtiqZebra> FormLayEtiqZebra;
