-- Sample data of the list-report example: 200 sales bills, the same on every run.
-- Make the database with:  sqlite3 sales.db < sales.sql
DROP TABLE IF EXISTS sales;
DROP TABLE IF EXISTS customers;
DROP TABLE IF EXISTS handlers;

CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT NOT NULL);
INSERT INTO customers (id, name) VALUES
  (0, '北京华联商贸有限公司'), (1, '上海东方百货'), (2, '广州天河电子城'),
  (3, '深圳南山科技园服务中心'), (4, '杭州西湖茶叶合作社'), (5, '成都锦江餐饮集团'),
  (6, '武汉长江物流'), (7, '南京紫金山文具店'), (8, '西安古城书局'), (9, '重庆山城火锅连锁');

CREATE TABLE handlers (id INTEGER PRIMARY KEY, name TEXT NOT NULL);
INSERT INTO handlers (id, name) VALUES
  (0, '张伟'), (1, '王芳'), (2, '李娜'), (3, '刘洋'), (4, '陈静'), (5, '赵磊');

CREATE TABLE sales (
  BILLNO   VARCHAR(12) NOT NULL,
  BILLDATE DATE        NOT NULL,
  CUSTOMER VARCHAR(40) NOT NULL,
  QTY      INTEGER     NOT NULL,
  PRICE    DOUBLE      NOT NULL,
  AMOUNT   CURRENCY    NOT NULL,
  HANDLER  VARCHAR(10) NOT NULL,
  REMARK   VARCHAR(200)
);

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)
INSERT INTO sales (BILLNO, BILLDATE, CUSTOMER, QTY, PRICE, AMOUNT, HANDLER, REMARK)
SELECT printf('XS2026%04d', i),
       date('2026-01-01', printf('+%d days', (i * 7) % 360)),
       (SELECT name FROM customers WHERE id = i % 10),
       (i * 37) % 120 + 1,
       round(((i * 53) % 9000) / 100.0 + 5.5, 2),
       round(((i * 37) % 120 + 1) * round(((i * 53) % 9000) / 100.0 + 5.5, 2), 2),
       (SELECT name FROM handlers WHERE id = i % 6),
       CASE i % 5
         WHEN 0 THEN '按合同约定分两批发货，第二批须在月底前送达客户指定仓库并取得签收单'
         WHEN 1 THEN '现款结算'
         WHEN 2 THEN ''
         WHEN 3 THEN '客户要求开具增值税专用发票'
         ELSE '月结三十天'
       END
FROM n;
