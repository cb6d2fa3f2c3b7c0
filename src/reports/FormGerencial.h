#pragma once

#include "platform/ui/Form.h"

#include <QHash>
#include <QPointer>
#include <QString>

class TBitBtn;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TPageControl;
class TSpeedButton;
class TTabSheet;

// "GERENCIAL [V14.02.15.1]" (form key "formgerencial"): the managers' reports read in the
// companion report reader. Two group tabs, "Minhas Vendas" (accumulated sales, sales
// commission) and "Estoque" (stock position, the production data sheet of a basic-basket
// product); each "&Imprimir" asks the server for the report's address
// ("f_retornar_url_jasperreader" with the current company, the report and its NAME=value pairs)
// and hands it to the reader (AbreLeitorRelatorio). A plain form: the base screen's keys,
// start and close are wired by hand.
class TFormGerencial : public TForm
{
    Q_OBJECT
public:
    explicit TFormGerencial(QWidget *parent = nullptr);
    ~TFormGerencial() override;

    TPageControl *PageControlGrupo;
    TTabSheet *tsMinhasVendas, *tsEstoque;
    TPageControl *PageControlVendas, *PageControlEstoque;
    TTabSheet *tsVendasAcumuladas, *tsComissao, *tsPosicaoEstoque, *tsFichaTecnica;

    // "Vendas Acumuladas"
    TDateTimePicker *D1VenAcum, *D2VenAcum;
    TEdit *EditEmpVenAcum, *EditSupVenAcum, *EditCatRCAVenAcum, *EditRCAVenAcum, *EditFornVenAcum,
        *EditDeppVenAcum, *EditSecpVenAcum, *EditCatVenAcum, *EditSCatVenAcum, *EditMarcaVenAcum,
        *EditFamVenAcum, *EditLocVenAcum, *EditGrupoCliVenAcum;
    TComboBox *cbAprVenAcum, *cbClassifVenAcum;
    TBitBtn *bbImprVenAcum;
    // "Comissão de Vendas"
    TDateTimePicker *D1Comiss, *D2Comiss;
    TEdit *EditEmpComiss, *EditRCAComiss;
    TComboBox *CBAprComiss;
    TBitBtn *bbImprComiss;
    // "Posição de Estoque"
    TEdit *EditEmpPosEst, *EditFornPosEst, *EditAppPosEst, *EditDeppPosEst;
    TBitBtn *bbImprPosEst;
    // "Ficha Técnica"
    TEdit *EditEmpFichaTec, *EditProCBFichaTec;
    TBitBtn *bbImprFichaTec;

    // The lookup statements of a code edit (or its list button): tipo 1 the description by
    // code (:0 the code), tipo 2 the listing (:0 the pattern); others leave sql alone.
    void RetornaSQL(QObject *sender, int tipo, QString &sql) const;

    void FormShow(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void bbImprVenAcumClick(QObject *sender);
    void bbImprComissClick(QObject *sender);
    void bbImprPosEstClick(QObject *sender);
    void bbImprFichaTecClick(QObject *sender);

    // The parameter text of each request, as "&Imprimir" sends it (no check made).
    QString ParametrosVendasAcumuladas() const;
    QString ParametrosComissao() const;
    QString ParametrosPosicaoEstoque() const;
    QString ParametrosFichaTecnica() const;

private:
    enum class TLookup {
        Empresa,
        Supervisor,
        CatVendedor,
        Vendedor,
        Localidade,
        GrupoCli,
        Fornecedor,
        Departamento,
        Secao,
        Categoria,
        SubCategoria,
        Marca,
        Familia,
        Aplicacao,
        ProdutoCesta
    };
    void MontaTela();
    TEdit *CodigoLookup(QWidget *pagina, int linha, const char *rotulo, const char *nome,
                        TLookup lookup);
    // A code not filled in: the message (information), the edit focused with its text selected.
    bool Falta(TEdit *edit, const QString &mensagem);
    // The report's address from the server, opened in the reader.
    void Solicita(const QString &relatorio, const QString &parametros);
    static QString UsuarioId();

    QHash<const QObject *, TLookup> lookups_;
};

extern QPointer<TFormGerencial> FormGerencial;
