#pragma once

#include "core/forms/FormBase.h"

#include <QString>

class TBitBtn;
class TCheckBox;
class TDataSource;
class TDBGrid;
class TEdit;
class TGradeBaixa;
class TPanel;
class TQuery;
class TSpeedButton;

// "Baixa de Títulos a Receber", the receivables browser's settlement window: the documents the
// browser ticked (CarregaDocumentos), their paid values, payment dates, bank data, accounts and
// collection types fixed in the grid, settled together by "Baixar" through TDMDoc's own
// transaction. Baixou tells the browser whether to select again.
class TFormBaixaCReceb : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormBaixaCReceb(QWidget *parent = nullptr);
    ~TFormBaixaCReceb() override;

    QString TipoConta = QStringLiteral("RECEBER");
    bool Baixou = false;

    TPanel *PanelTitulo;
    TEdit *EditCxCod, *EditCxDes;
    TSpeedButton *bbCx;
    TCheckBox *CheckAgrupLanc;
    TCheckBox *CheckOutrasCob;
    TCheckBox *CBDescCheque;
    TQuery *QueryDoc;
    TDataSource *DsDoc;
    TDBGrid *DBGrid1;
    TGradeBaixa *GradeDoc;
    TStatusBar *StatusLanc;
    TBitBtn *bbBaixar;
    TBitBtn *bbCancelar;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    // The documents of the current company whose codes the list gives ("12,15,16"), with the
    // count and the sums of the status bar.
    void CarregaDocumentos(const QString &codigos);
    // The value columns ("Desc.B", "Juros.B", "Valor Pag") read-only in the info colour while
    // the interest comes from the server (conf_sug_valor_juros), otherwise typed.
    void ConfiguraColunasValores();
    void bbBaixarClick(QObject *sender);

    // The statement of the loaded documents (:empresa, :codigos as integer[]).
    static QString SQLDocumentos(bool sugereJuros);
    bool SugereJuros() const { return sugValorJuros_; }

private:
    bool agrupDocBaixa_ = false;
    bool permiteAgrupCobDist_ = false;
    bool sugValorJuros_ = false;
};
