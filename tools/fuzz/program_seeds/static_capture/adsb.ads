█ц╩╡б╣╡╤©▐
╢ц╠╠в╫╩абвЦснвЦрсйсвЦжняусвЦряунврсокнлмрвАясяааплрапяа©сАвЦсв╢ц╠╠впйвсяврнянв╤╣╡╟в╢ц╠╠всллвпсвсснсв╜©╠╟
╢ц╠╠в╫╩абвЦснвЦрсйсвЦжняусвЦряунврсокнлмрвАнкапкяюмйсакцаАвЦсв╢ц╠╠впйвсяврнянв╤╣╡╟в╢ц╠╠всллвпсвсснсв╜©╠╟
╞╬ов▄в▄в▄в▄в▄в▄в▄в▄в▄в▄в▄в▄в▄в╢ц╠╠впкссс
█╠╞╡╬ца©▐
╢ц╠╠в╫╩абвЦснвЦрсйсвЦжняусвЦряунвнвАясяааплрапяа©сАвЦсв╢ц╠╠впйвсяврнянв╤╣╡╟в╢ц╠╠всллвпсвсснсв╜©╠╟
╢ц╠╠в╫╩абвЦснвЦрсйсвЦжняусвЦряунвмвАпсссссссссссссАвЦсв╬ц╩╦впйвсяврнянв╤╣╡╟в╢ц╠╠всллвпсвсснсв╜©╠╟
█ц╤╟©╤╤ц▐
ц╤╟вб≈▓▓≈≥


[Aircraft Summary]
Operator=
Type=
Engine=
Certification=
Airworthiness=
CertDate=
Expiration=
Classification=
Make=
Year=
Model=
Serial=
Registration=
Owner=
Street=
Street2=
City=
State=
Zip=

Test Date=
Test Time=

[Calder]
Calder SN=
Calder Exp=

[Brask]
Brask SN=
Brask Exp=

[Pellam]
Pellam SN=
Pellam Exp=

[Position Reference]
Longitude Reference=0.0000000000
Latitude Reference=0.0000000000
Altitude Reference=0

