@echo off
rem Velna をサンプルの設定で起動します。
cd /d "%~dp0examples"
start "" "%~dp0velna.exe" Velna.ini
