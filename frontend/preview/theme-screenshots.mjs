// The home page, the explorer with a comparison and the settings panel in both themes at three
// window sizes: node preview/theme-screenshots.mjs URL OUTDIR (URL: `npx vite --config vite.mock.config.ts`)
import { launchPreviewBrowser } from './browser.mjs'

const [url = 'http://127.0.0.1:1420/', outDir = '/tmp/ovelle-shots'] = process.argv.slice(2)
const sizes = [
  [1920, 1080],
  [1280, 800],
  [1024, 768],
]

const browser = await launchPreviewBrowser()

for (const theme of ['dark', 'light']) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } })
  page.on('pageerror', (error) => console.error('page error:', error))
  const row = (name) => page.getByRole('row', { name, exact: true }).first()
  await page.goto(url)
  await page.evaluate((value) => localStorage.setItem('ovelle-ui-theme', value), theme)
  await page.reload()
  await page.getByText('Start Snapshot').waitFor()
  await page.getByRole('checkbox', { name: /Select snapshot h_/ }).click()
  await page.getByRole('combobox', { name: 'Disk' }).click()
  await page.getByRole('option').first().click()
  await page.getByText('Compare Snapshots').click()
  for (const [width, height] of sizes) {
    await page.setViewportSize({ width, height })
    await page.screenshot({ path: `${outDir}/home-${theme}-${width}.png` })
  }

  await page.setViewportSize({ width: 1280, height: 800 })
  await page.getByRole('button', { name: 'Scan' }).click()
  await page.getByRole('button', { name: 'Back to home' }).waitFor()
  await page.getByRole('button', { name: 'Open settings' }).click()
  await page.getByRole('switch', { name: 'History Graph' }).click()
  await page.waitForTimeout(600)
  await page.screenshot({ path: `${outDir}/settings-${theme}.png` })
  await page.keyboard.press('Escape')
  await page.getByRole('dialog', { name: 'Settings' }).waitFor({ state: 'detached' })
  for (const name of ['srv', 'var', 'log']) {
    await row(name).click()
    await page.waitForTimeout(200)
  }
  await row('var').click()
  await page.waitForTimeout(1500)
  await row('home').hover()
  for (const [width, height] of sizes) {
    await page.setViewportSize({ width, height })
    await page.waitForTimeout(300)
    await page.screenshot({ path: `${outDir}/explorer-${theme}-${width}.png` })
  }
  await page.close()
}
await browser.close()
