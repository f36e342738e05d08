<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="items" tilewidth="60" tileheight="60" tilecount="4" columns="4">
 <image source="items.png" width="240" height="60"/>
 <tile id="0">
  <properties>
   <property name="imgname" value="smallmoney"/>
  </properties>
 </tile>
 <tile id="1">
  <properties>
   <property name="imgname" value="bigmoney"/>
  </properties>
 </tile>
 <tile id="2">
  <properties>
   <property name="imgname" value="dici1"/>
  </properties>
 </tile>
 <tile id="3">
  <properties>
   <property name="imgname" value="taizi"/>
  </properties>
 </tile>
</tileset>
